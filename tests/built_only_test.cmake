# SPDX-License-Identifier: ISC
# A build for a machine that cmake/ZqArchitectures.cmake says nothing
# here starts ("-" for qemu) leaves out the tests that start its
# programs: that is true only where none starts.  Starts each program
# directly, and under each of qemu-user's programs on PATH (each that
# calls itself a "Linux CPU emulator"), with -L the target's sysroot as
# debian-cross.cmake gives it, in SCRATCH; fails where one writes its
# bytes and exits 0, naming the program that ran it, and where no
# qemu-user program is found to try.  Takes the build's DESCRIPTION and
# SCRATCH.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/description.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/expected.cmake)

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")

string(REPLACE ":" ";" path "$ENV{PATH}")
set(emulators)
foreach(dir IN LISTS path)
	file(GLOB found "${dir}/qemu-*")
	foreach(file IN LISTS found)
		get_filename_component(name "${file}" NAME)
		if(name IN_LIST emulators OR name MATCHES "^qemu-system-"
				OR IS_DIRECTORY "${file}")
			continue()
		endif()
		execute_process(COMMAND "${file}" -h OUTPUT_VARIABLE help ERROR_QUIET
			RESULT_VARIABLE status TIMEOUT 10)
		if(help MATCHES "Linux CPU emulator")
			list(APPEND emulators "${name}")
		endif()
	endforeach()
endforeach()
if(NOT emulators)
	message(FATAL_ERROR "no qemu-user program found on PATH (Debian: qemu-user): "
		"nothing shows that ${zq_declared_target}'s programs start under none")
endif()

set(runners "-" ${emulators})
set(started)
foreach(program IN ITEMS sign_marks greeting)
	zq_expected_writes(bytes ${program})
	list(JOIN bytes "" bytes)
	foreach(runner IN LISTS runners)
		set(command "${zq_${program}}")
		if(NOT runner STREQUAL "-")
			set(command "${runner}" -L "/usr/${zq_declared_target}" "${zq_${program}}")
		endif()
		set(out "${SCRATCH}/${program}.${runner}.out")
		execute_process(COMMAND ${command} OUTPUT_FILE "${out}" ERROR_QUIET
			RESULT_VARIABLE status TIMEOUT 20)
		file(READ "${out}" written HEX)
		if(status STREQUAL "0" AND written STREQUAL bytes)
			if(runner STREQUAL "-")
				set(runner "the host itself")
			endif()
			list(APPEND started "${program} under ${runner}")
		endif()
	endforeach()
endforeach()
if(started)
	list(JOIN started ", " started)
	message(FATAL_ERROR "${zq_declared_target} is built only (\"-\" for qemu in "
		"cmake/ZqArchitectures.cmake), yet its programs start here: ${started}. "
		"Name the qemu-user program in its row, so that the suite runs")
endif()
list(JOIN emulators " " emulators)
message(STATUS "Neither program starts directly or under ${emulators}")
