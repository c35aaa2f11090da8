# Renders each man page with every groff warning on, and checks that it
# names this release and has the sections a user looks for.  Takes GROFF,
# PAGES and VERSION.

foreach(page IN LISTS PAGES)
	execute_process(COMMAND "${GROFF}" -man -ww -z "${page}"
		RESULT_VARIABLE status ERROR_VARIABLE warnings)
	if(NOT status EQUAL 0 OR NOT warnings STREQUAL "")
		message(FATAL_ERROR "${page}: status ${status}\n${warnings}")
	endif()
	file(READ "${page}" text)
	if(NOT text MATCHES "^\\.TH [^\n]* \"zq ${VERSION}\"")
		message(FATAL_ERROR "${page}: .TH does not name zq ${VERSION}")
	endif()
	foreach(section IN ITEMS NAME SYNOPSIS DESCRIPTION "EXIT STATUS" EXAMPLES)
		if(NOT text MATCHES "\n\\.SH \"?${section}\"?\n")
			message(FATAL_ERROR "${page}: no ${section} section")
		endif()
	endforeach()
endforeach()
