# SPDX-License-Identifier: ISC
# Flag probing, for every module that chooses flags.  Takes nothing; sets
# zq_builds_cleanly(), whether a program builds cleanly with given flags,
# zq_accepted_flags(), which keeps the flags that do, and
# zq_options_target(), the target that carries them.
include_guard(GLOBAL)

include(CheckCXXSourceCompiles)
include(${CMAKE_CURRENT_LIST_DIR}/ZqProbeSources.cmake)

# A flag counts as accepted only if a program built with it compiles and
# links without a single diagnostic: compilers warn, and go on, about flags
# they ignore for the target (GCC's stack protector on hppa, clang's unused
# arguments), and such a flag would be asked for but absent.  The program
# has a frame that the stack protector guards, so that a protector whose
# guard or failure routine the C library lacks fails here too.
#
# Sets `var` to whether the program builds without a diagnostic with the
# list `compile` of compiler flags, which go to the link as well (GCC asks
# this of some), and the list `link` of linker options.
function(zq_builds_cleanly var compile link)
	file(READ "${zq_guarded_source}" program)
	string(MAKE_C_IDENTIFIER "ZQ_CLEAN_${compile}_LINK_${link}" check)
	list(JOIN compile " " CMAKE_REQUIRED_FLAGS)
	set(CMAKE_REQUIRED_LINK_OPTIONS ${link})
	set(CMAKE_REQUIRED_QUIET ON)
	check_cxx_source_compiles("${program}" ${check}
		FAIL_REGEX "[Ww]arning:" "[Ee]rror:" "[Nn]ote:" "not supported" "unrecognized")
	set(${var} ${${check}} PARENT_SCOPE)
endfunction()

# Sets `var` to whether the program builds cleanly with the flags of the
# list `flags`, compiler flags for `kind` COMPILE, linker options for LINK.
function(zq_flags_build_cleanly var kind flags)
	if(kind STREQUAL "LINK")
		zq_builds_cleanly(clean "" "${flags}")
	else()
		zq_builds_cleanly(clean "${flags}" "")
	endif()
	set(${var} ${clean} PARENT_SCOPE)
endfunction()

# Sets `var` to those of the flags that the toolchain accepts: `kind` is
# COMPILE for compiler flags, or LINK for linker options.  A probe takes a
# tenth of a second and most lists pass whole, so they are tried together
# first, and each alone only where that fails.  No list asks for a flag
# that hides another's diagnostic, which would pass with it.
function(zq_accepted_flags var kind)
	list(LENGTH ARGN count)
	if(count GREATER 1)
		zq_flags_build_cleanly(clean ${kind} "${ARGN}")
		if(clean)
			set(${var} ${ARGN} PARENT_SCOPE)
			return()
		endif()
	endif()
	set(accepted)
	foreach(flag IN LISTS ARGN)
		zq_flags_build_cleanly(clean ${kind} "${flag}")
		if(clean)
			list(APPEND accepted "${flag}")
		endif()
	endforeach()
	set(${var} ${accepted} PARENT_SCOPE)
endfunction()

# Makes zq_<name>, an INTERFACE target for options, known as zq::<name>.
function(zq_options_target name)
	add_library(zq_${name} INTERFACE)
	add_library(zq::${name} ALIAS zq_${name})
endfunction()
