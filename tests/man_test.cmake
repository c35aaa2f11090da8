# SPDX-License-Identifier: ISC
# Renders each man page with every groff warning on (and mandoc's lint,
# where mandoc is installed), checks that it names this release and has the
# sections a user looks for, and that at 60 and 80 columns no word is
# hyphenated and no byte run is broken or stretched.  Takes PAGES, and
# groff, mandoc (may be empty) and the version from the build description.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/description.cmake)

function(check_shown where shown runs)
	# mandoc overstrikes bold and underlined text.
	string(ASCII 8 backspace)
	string(REGEX REPLACE ".${backspace}" "" shown "${shown}")
	if(shown STREQUAL "")
		message(FATAL_ERROR "${where}: nothing was rendered")
	endif()
	if(shown MATCHES "[A-Za-z]-\n")
		message(FATAL_ERROR "${where}: a word is hyphenated:\n${shown}")
	endif()
	foreach(run IN LISTS runs)
		string(FIND "${shown}" "${run}" at)
		if(at EQUAL -1)
			message(FATAL_ERROR "${where}: \"${run}\" is not shown whole:\n${shown}")
		endif()
	endforeach()
endfunction()

foreach(page IN LISTS PAGES)
	execute_process(COMMAND "${zq_groff}" -man -ww -z "${page}"
		RESULT_VARIABLE status ERROR_VARIABLE warnings)
	if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
		message(FATAL_ERROR "${page}: status ${status}\n${warnings}")
	endif()
	if(zq_mandoc)
		execute_process(COMMAND "${zq_mandoc}" -Tlint "${page}"
			OUTPUT_VARIABLE lint ERROR_VARIABLE lint)
		if(NOT lint STREQUAL "")
			message(FATAL_ERROR "${page}: mandoc -Tlint:\n${lint}")
		endif()
	endif()

	file(READ "${page}" text)
	if(NOT text MATCHES "\n\\.TH [^\n]* \"zq ${zq_version}\"")
		message(FATAL_ERROR "${page}: .TH does not name zq ${zq_version}")
	endif()
	foreach(section IN ITEMS NAME SYNOPSIS DESCRIPTION "EXIT STATUS" EXAMPLES)
		if(NOT text MATCHES "\n\\.SH \"?${section}\"?\n")
			message(FATAL_ERROR "${page}: no ${section} section")
		endif()
	endforeach()

	# Runs of hexadecimal bytes in the text, as a reader must see them.
	set(hex "[0-9A-F][0-9A-F]")
	string(REGEX MATCHALL "${hex}((\\\\ | )${hex})+" runs "${text}")
	if(NOT runs)
		message(FATAL_ERROR "${page}: no byte run found to check")
	endif()
	string(REPLACE "\\ " " " runs "${runs}")

	foreach(width IN ITEMS 60 80)
		execute_process(
			COMMAND "${zq_groff}" -man -Tascii -rLL=${width}n -P-cbou "${page}"
			OUTPUT_VARIABLE shown)
		check_shown("${page} by groff at ${width} columns" "${shown}" "${runs}")
		if(zq_mandoc)
			execute_process(
				COMMAND "${zq_mandoc}" -Tascii -Owidth=${width} "${page}"
				OUTPUT_VARIABLE shown)
			check_shown("${page} by mandoc at ${width} columns" "${shown}" "${runs}")
		endif()
	endforeach()
endforeach()
