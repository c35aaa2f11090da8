# SPDX-License-Identifier: ISC
# The README's platforms table names each Linux architecture of
# cmake/ZqArchitectures.cmake, and no other that has a preset: a name in
# backquotes in a row's platform cell that dpkg-architecture knows as an
# architecture (-L) is one, so a row added to either shows.  Rows without
# a preset (none) are platforms not tried.  A row's "tested" cell says
# "built and checked, not started" where, and only where, its machine
# has "-" for qemu in the table.  Takes README, and
# dpkg-architecture from the build description.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/description.cmake)
include(${zq_source_dir}/cmake/ZqArchitectures.cmake)

execute_process(COMMAND "${zq_dpkg_architecture}" -L OUTPUT_VARIABLE known
	COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "\n$" "" known "${known}")
string(REPLACE "\n" ";" known "${known}")

file(STRINGS "${README}" lines)
set(in_platforms OFF)
set(documented)
foreach(line IN LISTS lines)
	if(line MATCHES "^## ")
		set(in_platforms OFF)
		if(line STREQUAL "## Platforms")
			set(in_platforms ON)
		endif()
	elseif(in_platforms AND line MATCHES "^\\|([^|]*)\\|([^|]*)\\|([^|]*)\\|")
		set(platform "${CMAKE_MATCH_1}")
		string(STRIP "${CMAKE_MATCH_2}" presets)
		string(STRIP "${CMAKE_MATCH_3}" tested)
		if(presets STREQUAL "none")
			continue()
		endif()
		string(REGEX MATCHALL "`[^`]+`" names "${platform}")
		foreach(name IN LISTS names)
			string(REPLACE "`" "" name "${name}")
			if(name IN_LIST known)
				list(APPEND documented "${name}")
				# Its first words, up to a colon or semicolon (a list's
				# separator here).
				string(REGEX REPLACE "[:;].*" "" tested_${name} "${tested}")
			endif()
		endforeach()
	endif()
endforeach()

# The words with which a row of a machine that is built only begins its
# "tested" cell.
set(built_only "built and checked, not started")
set(tabled ${zq_architecture_names})
set(faults)
foreach(name IN LISTS tabled)
	if(NOT name IN_LIST documented)
		list(APPEND faults "${name} is in cmake/ZqArchitectures.cmake, not in the README's platforms")
	endif()
endforeach()
foreach(name IN LISTS documented)
	if(NOT name IN_LIST tabled)
		list(APPEND faults "the README's platforms name ${name}, which cmake/ZqArchitectures.cmake has not")
		continue()
	endif()
	# What the row says is tested is what the build does: a machine with
	# no qemu-user program ("-") is built and checked, not started.
	zq_architecture(qemu qemu debian "${name}")
	string(FIND "${tested_${name}}" "${built_only}" at)
	if(qemu STREQUAL "-" AND NOT at EQUAL 0)
		list(APPEND faults "${name} is built only (\"-\" for qemu), but its row "
			"says it is tested by \"${tested_${name}}\", not \"${built_only}\"")
	elseif(NOT qemu STREQUAL "-" AND NOT at EQUAL -1)
		list(APPEND faults "${name} runs under qemu-${qemu}, but its row says "
			"\"${tested_${name}}\"")
	endif()
endforeach()
list(LENGTH tabled count)
if(count LESS 2)
	message(FATAL_ERROR "only ${count} architectures read from cmake/ZqArchitectures.cmake")
endif()
if(faults)
	list(JOIN faults "\n  " faults)
	message(FATAL_ERROR "The README's platforms and the table of architectures differ:\n  ${faults}")
endif()
message(STATUS "${count} architectures, each in the README's platforms")
