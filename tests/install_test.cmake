# SPDX-License-Identifier: ISC
# Installs the build into a scratch prefix and checks that it holds exactly
# FILES, the build's list of what it installs, and that the installed
# programs write their exact bytes.  Takes BUILD_DIR, PREFIX, CONFIG,
# EXE_SUFFIX, the build's BINDIR, FILES, and EMULATOR (empty unless the
# programs are for another machine).
cmake_minimum_required(VERSION 3.20)

file(REMOVE_RECURSE "${PREFIX}")
execute_process(
	COMMAND "${CMAKE_COMMAND}" --install "${BUILD_DIR}" --prefix "${PREFIX}"
		--config "${CONFIG}"
	RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
	message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

set(expected ${FILES})
file(GLOB_RECURSE installed LIST_DIRECTORIES false RELATIVE "${PREFIX}"
	"${PREFIX}/*")
list(SORT installed)
list(SORT expected)
if(NOT installed STREQUAL expected)
	message(FATAL_ERROR
		"installed:\n  ${installed}\nexpected:\n  ${expected}")
endif()

# The bytes are compared from a file: CMake's own capture of output drops
# carriage returns and zero bytes.
include("${CMAKE_CURRENT_LIST_DIR}/expected.cmake")
foreach(program IN ITEMS sign_marks greeting)
	zq_expected_writes(bytes ${program})
	list(JOIN bytes "" bytes)
	# Files, not pipes, for both: a process that the emulator leaves
	# running (wine's services) would hold a pipe open.
	set(out "${PREFIX}/${program}.out")
	execute_process(
		COMMAND ${EMULATOR} "${PREFIX}/${BINDIR}/${program}${EXE_SUFFIX}"
		OUTPUT_FILE "${out}" ERROR_FILE "${out}.err" RESULT_VARIABLE status)
	file(READ "${out}" written HEX)
	file(READ "${out}.err" err)
	file(REMOVE "${out}" "${out}.err")
	if(NOT status EQUAL 0 OR NOT written STREQUAL bytes OR NOT err STREQUAL "")
		message(FATAL_ERROR
			"installed ${program}: status ${status}, out ${written} "
			"(not ${bytes}), err [${err}]")
	endif()
endforeach()
