# SPDX-License-Identifier: ISC
# Sets wine up for the tests: makes their prefix, PREFIX, with WINE (the
# emulator's command, wine's settings included), anew where wine cannot
# start in the one there (one made before wine32 was installed, for one,
# or left half made by a stopped run); then starts one persistent server
# for the whole run, with quiet descriptors, and wine's services under
# it.  A server or a service that a test's wine started would take that
# test's descriptors, and write into its trace.  Output goes to a file,
# not a pipe, which the services would hold open.  Takes PREFIX, WINE,
# and WINESERVER with the ENV it runs in.
cmake_minimum_required(VERSION 3.20)

set(log "${PREFIX}.log")
foreach(attempt IN ITEMS first again)
	execute_process(COMMAND ${WINE} wineboot --init
		RESULT_VARIABLE status OUTPUT_FILE "${log}" ERROR_FILE "${log}")
	if(status EQUAL 0)
		break()
	endif()
	file(READ "${log}" out)
	message(STATUS "wine cannot start in ${PREFIX} (${status}), making it anew:\n${out}")
	file(REMOVE_RECURSE "${PREFIX}")
endforeach()
if(NOT status EQUAL 0)
	message(FATAL_ERROR "wine cannot make a prefix in ${PREFIX}: ${status}")
endif()

execute_process(COMMAND ${ENV} "${WINESERVER}" -k ERROR_QUIET)
execute_process(COMMAND ${ENV} "${WINESERVER}" -w)
execute_process(COMMAND ${ENV} "${WINESERVER}" -p
	INPUT_FILE /dev/null OUTPUT_FILE /dev/null ERROR_FILE /dev/null
	COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND ${WINE} wineboot
	INPUT_FILE /dev/null OUTPUT_FILE "${log}" ERROR_FILE "${log}"
	COMMAND_ERROR_IS_FATAL ANY)
