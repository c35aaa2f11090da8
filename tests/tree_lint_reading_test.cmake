# SPDX-License-Identifier: ISC
# How tree_lint_test.cmake finds what it checks, on a fixture clone of
# its own: a shell script known only by its #! line, with a fault that
# shellcheck reports, must fail the shellcheck check naming it, and a
# file that names no licence the licence check.  Takes SCRIPT (that
# test), GIT, SHELLCHECK and SCRATCH, a folder of this test's own.
cmake_minimum_required(VERSION 3.20)

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}/tools")
# SC2086: an unquoted expansion, in scripts of each kind of name.
set(unquoted "# SPDX-License-Identifier: ISC\necho $1\n")
file(WRITE "${SCRATCH}/tools/by-its-line" "#!/bin/sh\n${unquoted}")
file(WRITE "${SCRATCH}/tools/by-env" "#!/usr/bin/env bash\n${unquoted}")
file(WRITE "${SCRATCH}/named.sh" "${unquoted}")
file(WRITE "${SCRATCH}/notes.txt" "No licence is named here.\n")
foreach(step IN ITEMS "init -q" "add -A")
	separate_arguments(step)
	execute_process(COMMAND "${GIT}" -C "${SCRATCH}" ${step} COMMAND_ERROR_IS_FATAL ANY)
endforeach()

set(faults)
foreach(case IN ITEMS "shellcheck|tools/by-its-line" "shellcheck|tools/by-env"
		"shellcheck|named.sh" "licence|notes.txt")
	string(REPLACE "|" ";" case "${case}")
	list(GET case 0 check)
	list(GET case 1 file)
	execute_process(COMMAND "${CMAKE_COMMAND}" -DCHECK=${check} "-DGIT=${GIT}"
			"-DSOURCE=${SCRATCH}" "-DSHELLCHECK=${SHELLCHECK}" -P "${SCRIPT}"
		RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
	string(FIND "${said}" "${file}" at)
	if(status EQUAL 0 OR at EQUAL -1)
		list(APPEND faults "${check} on ${file}: status ${status}, not a failure naming it:\n${said}")
	endif()
endforeach()
if(faults)
	list(JOIN faults "\n" faults)
	message(FATAL_ERROR "${faults}")
endif()
