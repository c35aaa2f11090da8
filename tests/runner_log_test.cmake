# SPDX-License-Identifier: ISC
# The marks that the tree's logging runner (tests/logging-runner) leaves
# in LOG, one for each program that it started.  With RESET, clears them
# before the suite runs; else, after it, checks that the suite started
# through the runner both programs and the routine's driver, by their
# file names, and nothing else.  A check of the whole suite's run: a run
# of some of its tests alone (ctest -R) leaves out marks, and fails here.
# Takes the build's DESCRIPTION, LOG and RESET.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/description.cmake)

file(GLOB marks RELATIVE "${LOG}" "${LOG}/*")
if(RESET)
	list(TRANSFORM marks PREPEND "${LOG}/")
	if(marks)
		file(REMOVE ${marks})
	endif()
	return()
endif()

set(started)
foreach(file IN ITEMS "${zq_sign_marks}" "${zq_greeting}" "${zq_routine_driver}")
	get_filename_component(name "${file}" NAME)
	list(APPEND started "${name}")
endforeach()
list(SORT marks)
list(SORT started)
if(NOT marks STREQUAL started)
	message(FATAL_ERROR "the suite started through ${zq_emulator_command}: "
		"[${marks}], not [${started}]")
endif()
