# SPDX-License-Identifier: ISC
# Runs LINTER, lintian or rpmlint, on the packages of its kind in FOLDER,
# as a distribution would, and fails on any warning; there must be one.
# rpmlint takes the tree's SETTINGS (rpmlint.toml).  lintian gets a
# TMPDIR of its own, removed after, for it leaves a file there at each
# run; not in the build, for it cannot open files under a path beyond
# ASCII.  Takes LINTER (its name; the build description has its path),
# FOLDER and SETTINGS.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/description.cmake)

if(NOT LINTER MATCHES "^(lintian|rpmlint)$" OR NOT zq_${LINTER})
	message(FATAL_ERROR "LINTER: no lintian or rpmlint described: \"${LINTER}\"")
endif()
set(linter "${zq_${LINTER}}")
set(tmp)
if(LINTER STREQUAL "lintian")
	file(GLOB packages "${FOLDER}/*.deb")
	execute_process(COMMAND mktemp -d OUTPUT_VARIABLE tmp
		OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
	set(command "${CMAKE_COMMAND}" -E env "TMPDIR=${tmp}" "${linter}"
		--pedantic --display-info --fail-on error,warning)
else()
	file(GLOB packages "${FOLDER}/*.rpm")
	set(command "${linter}" --strict -c "${SETTINGS}")
endif()
if(NOT packages)
	message(FATAL_ERROR "no package for ${LINTER} in ${FOLDER}")
endif()
execute_process(COMMAND ${command} ${packages}
	RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
if(tmp)
	file(REMOVE_RECURSE "${tmp}")
endif()
message("${said}")
if(NOT status EQUAL 0)
	message(FATAL_ERROR "${LINTER} failed (${status}) on ${packages}")
endif()
