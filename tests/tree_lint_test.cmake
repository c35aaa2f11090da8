# SPDX-License-Identifier: ISC
# Checks every file that git tracks in SOURCE, as CHECK says: licence,
# that each names its licence (ISC) in its first two lines, or, for npm's
# JSON, which has no comments, in its own field; shellcheck, that
# SHELLCHECK finds nothing in any shell script, one named .sh or that
# starts with a shell's #!.  Takes CHECK, GIT, SOURCE and SHELLCHECK.
cmake_minimum_required(VERSION 3.20)

execute_process(COMMAND "${GIT}" -C "${SOURCE}" ls-files
	OUTPUT_VARIABLE files OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "\n" ";" files "${files}")
if(NOT files)
	message(FATAL_ERROR "git ls-files lists nothing in ${SOURCE}")
endif()

set(faults)
set(scripts)
foreach(file IN LISTS files)
	set(path "${SOURCE}/${file}")
	file(STRINGS "${path}" head LIMIT_COUNT 2)
	if(CHECK STREQUAL "licence")
		if(file MATCHES "(^|/)(LICENSE|CHANGELOG|\\.gitignore|CMakePresets\\.json|[^/]*\\.md)$")
			continue()
		elseif(file MATCHES "(^|/)package(-lock)?\\.json$")
			file(READ "${path}" json)
			if(NOT json MATCHES "\"license\": \"ISC\"")
				list(APPEND faults "${file} names no licence in its \"license\" field")
			endif()
		elseif(NOT head MATCHES "SPDX-License-Identifier: ISC")
			list(APPEND faults "${file} does not name its licence in its first two lines")
		endif()
	elseif(file MATCHES "\\.sh$" OR head MATCHES "^#![^;]*sh(;|$)")
		list(APPEND scripts "${file}")
	endif()
endforeach()

if(CHECK STREQUAL "shellcheck")
	if(NOT scripts)
		message(FATAL_ERROR "no shell script found in ${SOURCE}")
	endif()
	execute_process(COMMAND "${SHELLCHECK}" -x ${scripts}
		WORKING_DIRECTORY "${SOURCE}"
		RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
	if(NOT status EQUAL 0)
		list(JOIN scripts " " shown)
		list(APPEND faults "shellcheck -x ${shown}:\n${said}")
	endif()
elseif(NOT CHECK STREQUAL "licence")
	message(FATAL_ERROR "CHECK is licence or shellcheck, not \"${CHECK}\"")
endif()
if(faults)
	list(JOIN faults "\n" faults)
	message(FATAL_ERROR "${faults}")
endif()
