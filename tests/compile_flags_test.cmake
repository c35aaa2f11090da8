# SPDX-License-Identifier: ISC
# Reads the programs' compile commands as a build log is read, for what
# programs this small cannot show in their bytes: that a build type that
# optimises compiles them optimised, and in a hardened build stack clash
# protection (no large frame), fortification (no fortifiable call), and
# control-flow marking where the start files drop it from the link.  Each
# is expected where the toolchain itself gives it, as its probes showed;
# fortification where it fortifies when asked (FORTIFY), and not unasked
# (FORTIFIES).  Takes COMMANDS (compile_commands.json), SOURCES, HARDENED,
# and the toolchain's OPTIMISES, STACK_CLASH, CET, FORTIFY and FORTIFIES.
cmake_minimum_required(VERSION 3.20)

file(READ "${COMMANDS}" json)
string(JSON count LENGTH "${json}")
set(faults)
foreach(source IN LISTS SOURCES)
	set(command)
	math(EXPR last "${count} - 1")
	foreach(i RANGE ${last})
		string(JSON file GET "${json}" ${i} file)
		if(file STREQUAL source)
			string(JSON command GET "${json}" ${i} command)
		endif()
	endforeach()
	if(command STREQUAL "")
		list(APPEND faults "${source}: no compile command")
		continue()
	endif()
	separate_arguments(words UNIX_COMMAND "${command}")

	set(wanted)
	if(HARDENED AND STACK_CLASH)
		list(APPEND wanted -fstack-clash-protection)
	endif()
	if(HARDENED AND CET)
		list(APPEND wanted -fcf-protection=full)
	endif()
	foreach(flag IN LISTS wanted)
		if(NOT flag IN_LIST words)
			list(APPEND faults "${source}: no ${flag}")
		endif()
	endforeach()

	# The last word of each kind counts, as for the compiler.
	set(optimised OFF)
	set(fortify 0)
	foreach(word IN LISTS words)
		if(word MATCHES "^-O(.*)$")
			set(optimised ON)
			if(CMAKE_MATCH_1 STREQUAL "0")
				set(optimised OFF)
			endif()
		elseif(word MATCHES "^-D_FORTIFY_SOURCE(=([0-9]+))?$")
			set(fortify "${CMAKE_MATCH_2}")
			if(fortify STREQUAL "")
				set(fortify 1)
			endif()
		elseif(word STREQUAL "-U_FORTIFY_SOURCE")
			set(fortify 0)
		endif()
	endforeach()
	if(OPTIMISES AND NOT optimised)
		list(APPEND faults "${source}: the build type optimises, but the command does not")
	endif()
	if(HARDENED AND optimised AND FORTIFY AND NOT FORTIFIES AND fortify LESS 2)
		list(APPEND faults "${source}: optimised, but fortified at level ${fortify}, not 2 or more")
	endif()
endforeach()
if(faults)
	list(JOIN faults "\n  " faults)
	message(FATAL_ERROR "compile commands:\n  ${faults}")
endif()
