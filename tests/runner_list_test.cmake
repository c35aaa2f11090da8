# SPDX-License-Identifier: ISC
# The runner, RUNNER (its command), lists its tests: one whose main is not
# its own lists none (under a distribution's link-time optimisation the
# routine's object once brought a program's), and ctest would then run
# none of them and pass.
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND ${RUNNER} --gtest_list_tests
	RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT status EQUAL 0 OR NOT said MATCHES "\n  [A-Za-z]")
	message(FATAL_ERROR "the runner listed no test (${status}):\n${said}")
endif()
