# SPDX-License-Identifier: ISC
# The lint checks (ZQ_LINT=ON): clang-format, clang-tidy and cppcheck
# over the sources and the tests, shellcheck over the shell scripts, and
# the licence named in every file that git tracks, each a test that fails
# on any finding.
include_guard(GLOBAL)

include(${CMAKE_CURRENT_LIST_DIR}/ZqTools.cmake)
foreach(zq_tool IN ITEMS CLANG_FORMAT CLANG_TIDY CPPCHECK SHELLCHECK)
	if(NOT ZQ_${zq_tool})
		message(FATAL_ERROR "ZQ_LINT=ON, but ${zq_tool} was not found (ZQ_${zq_tool})")
	endif()
endforeach()
if(NOT CMAKE_EXPORT_COMPILE_COMMANDS)
	message(FATAL_ERROR "ZQ_LINT=ON needs CMAKE_EXPORT_COMPILE_COMMANDS=ON")
endif()

# cppcheck 2.11 and later follow only some branches unless told to follow
# all, and report that they stopped; older ones know no such option.
execute_process(COMMAND "${ZQ_CPPCHECK}" --check-level=exhaustive -q
	"${zq_empty_source}"
	RESULT_VARIABLE zq_cppcheck_levels OUTPUT_QUIET ERROR_QUIET)
set(zq_cppcheck_level)
if(zq_cppcheck_levels EQUAL 0)
	set(zq_cppcheck_level --check-level=exhaustive)
endif()

set(zq_programs sign_marks/zq_is_positive.cpp greeting/zq_hello_73.cpp)
file(GLOB zq_test_sources RELATIVE "${PROJECT_SOURCE_DIR}"
	"${PROJECT_SOURCE_DIR}/tests/*.cpp" "${PROJECT_SOURCE_DIR}/tests/suite/*.cpp"
	"${PROJECT_SOURCE_DIR}/tests/wasi-run/*_test.cpp")
file(GLOB zq_test_headers RELATIVE "${PROJECT_SOURCE_DIR}"
	"${PROJECT_SOURCE_DIR}/tests/suite/*.h")
# Code that only other builds compile (Windows, WASI, the probes) has no
# compile command here for the analysers, but its layout is checked too.
file(GLOB zq_other_sources RELATIVE "${PROJECT_SOURCE_DIR}"
	"${PROJECT_SOURCE_DIR}/wincompat/*.cpp"
	"${PROJECT_SOURCE_DIR}/wincompat/include/*.h"
	"${PROJECT_SOURCE_DIR}/tests/wasi-run/*.cpp"
	"${PROJECT_SOURCE_DIR}/tests/windows/*.cpp"
	"${PROJECT_SOURCE_DIR}/cmake/probes/*.cpp"
	"${PROJECT_SOURCE_DIR}/bench/*.cpp")
list(REMOVE_ITEM zq_other_sources ${zq_test_sources})
# Each check is a test labelled lint, so that ctest runs them side by
# side: clang-tidy takes seconds a file.
enable_testing()
function(zq_lint_test name)
	add_test(NAME lint_${name} COMMAND ${ARGN} WORKING_DIRECTORY "${PROJECT_SOURCE_DIR}")
	set_tests_properties(lint_${name} PROPERTIES LABELS lint)
endfunction()
zq_lint_test(format "${ZQ_CLANG_FORMAT}" --dry-run --Werror
	${zq_programs} ${zq_test_sources} ${zq_test_headers} ${zq_other_sources})
foreach(source IN LISTS zq_programs zq_test_sources)
	get_filename_component(stem "${source}" NAME_WE)
	zq_lint_test(tidy_${stem} "${ZQ_CLANG_TIDY}" --quiet -p "${PROJECT_BINARY_DIR}" ${source})
endforeach()
zq_lint_test(cppcheck "${ZQ_CPPCHECK}" ${zq_cppcheck_level}
	--enable=all --inconclusive --std=c++17
	--error-exitcode=1 --suppress=missingIncludeSystem -q ${zq_programs})
# gtest's macros defeat cppcheck's style rules.
zq_lint_test(cppcheck_tests "${ZQ_CPPCHECK}" ${zq_cppcheck_level}
	--project=${PROJECT_BINARY_DIR}/compile_commands.json
	--file-filter=*tests/* --library=googletest
	--enable=warning,performance,portability --inconclusive
	--error-exitcode=1 --suppress=missingIncludeSystem
	--suppress=missingInclude -q)

# The tree's own files, as git lists them: only in a git clone's top.
if(zq_dist_git)
	foreach(check IN ITEMS licence shellcheck)
		zq_lint_test(${check} "${CMAKE_COMMAND}" -DCHECK=${check}
			"-DGIT=${zq_dist_git}" "-DSOURCE=${PROJECT_SOURCE_DIR}"
			"-DSHELLCHECK=${ZQ_SHELLCHECK}"
			-P "${PROJECT_SOURCE_DIR}/tests/tree_lint_test.cmake")
	endforeach()
	zq_lint_test(tree_reading "${CMAKE_COMMAND}"
		"-DSCRIPT=${PROJECT_SOURCE_DIR}/tests/tree_lint_test.cmake"
		"-DGIT=${zq_dist_git}" "-DSHELLCHECK=${ZQ_SHELLCHECK}"
		"-DSCRATCH=${PROJECT_BINARY_DIR}/tree-lint-reading"
		-P "${PROJECT_SOURCE_DIR}/tests/tree_lint_reading_test.cmake")
else()
	message(FATAL_ERROR "ZQ_LINT=ON needs a git clone's top, whose files the licence and shellcheck tests read")
endif()
