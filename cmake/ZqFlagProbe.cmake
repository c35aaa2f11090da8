# SPDX-License-Identifier: ISC
# Flag probing, for every module that chooses flags.  Takes nothing; sets
# zq_accepted_flags(), which keeps the flags that build cleanly.
include_guard(GLOBAL)

include(CheckCXXSourceCompiles)
include(${CMAKE_CURRENT_LIST_DIR}/ZqProbeSources.cmake)

# A flag counts as accepted only if a program built with it compiles and
# links without a single diagnostic: compilers warn, and go on, about flags
# they ignore for the target (GCC's stack protector on hppa, clang's unused
# arguments), and such a flag would be asked for but absent.  The program
# has a frame that the stack protector guards, so that a protector whose
# guard or failure routine the C library lacks fails here too.
file(READ "${zq_guarded_source}" zq_probe_program)
set(zq_diagnostics "[Ww]arning:" "[Ee]rror:" "[Nn]ote:" "not supported" "unrecognized")

# Sets `var` to those of the flags that the toolchain accepts: `kind` is
# COMPILE for compiler flags, which go to the link as well (GCC asks this
# of some), or LINK for linker options.
function(zq_accepted_flags var kind)
	set(accepted)
	set(CMAKE_REQUIRED_QUIET ON)
	foreach(flag IN LISTS ARGN)
		string(MAKE_C_IDENTIFIER "ZQ_${kind}_CLEAN${flag}" check)
		if(kind STREQUAL "LINK")
			set(CMAKE_REQUIRED_LINK_OPTIONS "${flag}")
		else()
			set(CMAKE_REQUIRED_FLAGS "${flag}")
		endif()
		check_cxx_source_compiles("${zq_probe_program}" ${check}
			FAIL_REGEX ${zq_diagnostics})
		if(${check})
			list(APPEND accepted "${flag}")
		endif()
	endforeach()
	set(${var} ${accepted} PARENT_SCOPE)
endfunction()
