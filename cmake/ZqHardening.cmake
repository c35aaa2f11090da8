# SPDX-License-Identifier: ISC
# The hardening flags, each kept only where the toolchain builds with it
# cleanly.  Takes ZQ_HARDENING, and ZQ_NATIVE_WINDOWS and
# zq_windows_extra_dlls() from ZqWindows.cmake; makes zq::hardening, with
# those flags.  What the programs are then held to comes from
# ZqWitnesses.cmake, which this module cannot reach.
include_guard(GLOBAL)

include(CheckCXXSourceCompiles)
include(${CMAKE_CURRENT_LIST_DIR}/ZqFlagProbe.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ZqArchitectures.cmake)

# Sets `var` to whether the last -O of `flags` optimises.
function(zq_optimises var flags)
	string(REGEX MATCHALL " -O[^ ]*" levels " ${flags}")
	set(on OFF)
	if(levels)
		list(POP_BACK levels level)
		if(NOT level STREQUAL " -O0")
			set(on ON)
		endif()
	endif()
	set(${var} ${on} PARENT_SCOPE)
endfunction()

# Each hardening flag that the toolchain refuses is left out and named,
# and the programs go without it.  The flags go to every target
# that the build compiles, the test runner included.
zq_options_target(hardening)
if(ZQ_HARDENING)
	set(zq_wanted_compile -fstack-protector-strong -fstack-clash-protection)
	# A wasi-libc that has a guard (Debian 13's) seeds it with random_get,
	# a capability that the modules would import for that alone.
	if(CMAKE_SYSTEM_NAME STREQUAL "WASI")
		list(REMOVE_ITEM zq_wanted_compile -fstack-protector-strong)
		message(WARNING "-fstack-protector-strong is left out for WASI: "
			"wasi-libc's guard would make the modules import random_get.")
	endif()
	# x86's alone, by the machine that the compiler builds for: a
	# toolchain file's processor is spelt as its writer likes.
	zq_target_machine(zq_machine)
	if(zq_machine MATCHES "^(x86_64|i[3-6]86)-")
		list(APPEND zq_wanted_compile -fcf-protection=full)
	endif()
	# A choice of the user's or the distribution's flags comes first: a
	# flag of the same kind after them would undo it.
	string(TOUPPER "${CMAKE_BUILD_TYPE}" zq_config)
	set(zq_given " ${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${zq_config}}")
	foreach(zq_kind IN ITEMS stack-protector stack-clash-protection cf-protection)
		if(zq_given MATCHES " -f(no-)?${zq_kind}")
			list(FILTER zq_wanted_compile EXCLUDE REGEX "^-f${zq_kind}")
			message(STATUS "The flags given choose -f${zq_kind}: it is kept as they have it")
		endif()
	endforeach()
	set(zq_wanted_link)
	if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
		set(zq_wanted_link LINKER:-z,relro LINKER:-z,now LINKER:-z,noexecstack)
	endif()
	# And so is the linker's, as -z KEYWORD or -Wl,-z,KEYWORD.
	set(zq_given_link " ${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${zq_config}}")
	foreach(zq_kind IN ITEMS "relro:(no)?relro" "now:(now|lazy)" "noexecstack:(no)?execstack")
		string(REGEX MATCH "^([a-z]+):(.*)$" zq_kind "${zq_kind}")
		set(zq_ours "${CMAKE_MATCH_1}")
		if(zq_given_link MATCHES "-z[, ]+${CMAKE_MATCH_2}([, ]|$)")
			list(REMOVE_ITEM zq_wanted_link LINKER:-z,${zq_ours})
			message(STATUS "The flags given choose -z ${zq_ours}: it is kept as they have it")
		endif()
	endforeach()
	zq_accepted_flags(zq_hardening_compile COMPILE ${zq_wanted_compile})
	zq_accepted_flags(zq_hardening_link LINK ${zq_wanted_link})

	set(zq_refused ${zq_wanted_compile} ${zq_wanted_link})
	list(REMOVE_ITEM zq_refused ${zq_hardening_compile} ${zq_hardening_link})
	if(zq_refused)
		list(JOIN zq_refused " " zq_refused)
		message(WARNING "The toolchain refuses ${zq_refused}: the programs "
			"are built without.")
	endif()
	# MinGW-w64's stack protector comes from libssp, a DLL, or linked
	# statically, seeds its guard with CryptGenRandom from ADVAPI32.dll:
	# the programs are to load no more than KERNEL32.dll and the C runtime.
	if(ZQ_NATIVE_WINDOWS AND -fstack-protector-strong IN_LIST zq_hardening_compile)
		zq_windows_extra_dlls(zq_extra_dlls -fstack-protector-strong)
		if(zq_extra_dlls)
			message(STATUS "A frame guarded by -fstack-protector-strong makes "
				"a program import ${zq_extra_dlls}: the programs go without it")
			list(REMOVE_ITEM zq_hardening_compile -fstack-protector-strong)
		endif()
	endif()
	# GCC asks for the stack protector at the link as well.
	if(-fstack-protector-strong IN_LIST zq_hardening_compile)
		list(APPEND zq_hardening_link -fstack-protector-strong)
	endif()

	# Fortification works only when optimising.  A level that the user
	# or a distribution chose, in the flags or as the compiler's own
	# default, is kept.
	set(CMAKE_REQUIRED_FLAGS -O2)
	set(CMAKE_REQUIRED_QUIET ON)
	check_cxx_source_compiles([[
#ifdef _FORTIFY_SOURCE
#error the compiler fortifies by itself
#endif
int main()
{
	return 0;
}
]] ZQ_COMPILER_LEAVES_FORTIFY)
	unset(CMAKE_REQUIRED_FLAGS)
	# A configuration optimises where the last -O of its flags, the flags
	# given and then its type's, is any but -O0 (-O alone is -O1).
	set(zq_fortify)
	if(zq_multi_config)
		set(zq_optimising)
		foreach(zq_each IN LISTS CMAKE_CONFIGURATION_TYPES)
			string(TOUPPER "${zq_each}" zq_each_upper)
			zq_optimises(zq_on "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${zq_each_upper}}")
			if(zq_on)
				list(APPEND zq_optimising "${zq_each}")
			endif()
		endforeach()
		if(zq_optimising)
			list(JOIN zq_optimising "," zq_optimising)
			set(zq_fortify $<$<CONFIG:${zq_optimising}>:-D_FORTIFY_SOURCE=3>)
		endif()
	else()
		zq_optimises(zq_on "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${zq_config}}")
		if(zq_on)
			set(zq_fortify -D_FORTIFY_SOURCE=3)
		endif()
	endif()
	if(ZQ_COMPILER_LEAVES_FORTIFY AND zq_fortify AND
			NOT "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${zq_config}}" MATCHES "_FORTIFY_SOURCE")
		list(APPEND zq_hardening_compile ${zq_fortify})
	endif()
	target_compile_options(zq_hardening INTERFACE ${zq_hardening_compile})
	target_link_options(zq_hardening INTERFACE ${zq_hardening_link})
endif()
