# SPDX-License-Identifier: ISC
# Makes the tests' wine prefix, PREFIX, with WINE (the emulator's command,
# wine's settings included), and makes it anew where wine cannot start in
# the one there: one made before wine32 was installed, for one, or left
# half made by a run that was stopped.
cmake_minimum_required(VERSION 3.20)

foreach(attempt IN ITEMS first again)
	execute_process(COMMAND ${WINE} wineboot --init
		RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
	if(status EQUAL 0)
		return()
	endif()
	message(STATUS "wine cannot start in ${PREFIX} (${status}), making it anew:\n${out}")
	file(REMOVE_RECURSE "${PREFIX}")
endforeach()
message(FATAL_ERROR "wine cannot make a prefix in ${PREFIX}: ${status}")
