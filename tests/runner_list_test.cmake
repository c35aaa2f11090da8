# SPDX-License-Identifier: ISC
# The runner, RUNNER (its command), lists its tests: one whose main is not
# its own lists none (under a distribution's link-time optimisation the
# routine's object once brought a program's), and ctest would then run
# none of them and pass.  And each pattern of the suite's groups,
# PATTERNS (tests/CMakeLists.txt), matches one or more of its tests, or,
# for a parametrized suite ("*/SUITE.TEST") that has no case in this
# build, a TEST_P of SOURCES, the runner's own: a suite renamed would
# otherwise be registered where it cannot run.
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND ${RUNNER} --gtest_list_tests --gtest_filter=*
	RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(NOT status EQUAL 0 OR NOT said MATCHES "\n  [A-Za-z]")
	message(FATAL_ERROR "the runner listed no test (${status}):\n${said}")
endif()

# SUITE.TEST of each test listed: a suite's line, then its tests, indented.
set(tests)
string(REPLACE "\n" ";" lines "${said}")
foreach(line IN LISTS lines)
	if(line MATCHES "^([^ #]+)\\.")
		set(suite "${CMAKE_MATCH_1}")
	elseif(line MATCHES "^  ([^ #]+)")
		list(APPEND tests "${suite}.${CMAKE_MATCH_1}")
	endif()
endforeach()
set(declared)
foreach(source IN LISTS SOURCES)
	file(STRINGS "${source}" found REGEX "^TEST_P\\([A-Za-z0-9_]+, *[A-Za-z0-9_]+\\)")
	foreach(line IN LISTS found)
		string(REGEX REPLACE "^TEST_P\\(([A-Za-z0-9_]+), *([A-Za-z0-9_]+)\\).*" "*/\\1.\\2" line "${line}")
		list(APPEND declared "${line}")
	endforeach()
endforeach()

set(unmatched)
foreach(pattern IN LISTS PATTERNS)
	string(REPLACE "." "[.]" regex "${pattern}")
	string(REPLACE "*" ".*" regex "${regex}")
	string(REPLACE "?" "." regex "${regex}")
	set(found OFF)
	foreach(test IN LISTS tests declared)
		if(test MATCHES "^${regex}$")
			set(found ON)
			break()
		endif()
	endforeach()
	if(NOT found)
		list(APPEND unmatched "${pattern}")
	endif()
endforeach()
if(unmatched)
	list(JOIN unmatched "\n  " unmatched)
	message(FATAL_ERROR "these patterns of zq_suite_groups (tests/CMakeLists.txt) "
		"match no test of the runner's:\n  ${unmatched}")
endif()
