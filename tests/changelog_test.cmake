# SPDX-License-Identifier: ISC
# The changelog's latest entry must be this release, in Debian's format:
# its heading first, its sign-off line after, and the man pages must bear
# that entry's date.  The RPM spec file must be of this version, and its
# latest changelog entry the packaging of it: in RPM's form, dated and
# signed as that entry, for its release, naming the version (the notes
# themselves are upstream's, in CHANGELOG).
# Takes CHANGELOG, VERSION, PAGES and RECIPE.
cmake_minimum_required(VERSION 3.20)

# The recipe's version, release and latest changelog entry.
file(READ "${RECIPE}" recipe)
foreach(tag IN ITEMS Version Release)
	if(NOT recipe MATCHES "\n${tag}: *([^%\n]+)")
		message(FATAL_ERROR "${RECIPE}: no ${tag}")
	endif()
	string(STRIP "${CMAKE_MATCH_1}" recipe_${tag})
endforeach()
if(NOT recipe_Version STREQUAL VERSION)
	message(FATAL_ERROR "${RECIPE}: version ${recipe_Version}, not ${VERSION}")
endif()
if(NOT recipe MATCHES "\n%changelog\n(\\*[^\n]*\n([^*\n][^\n]*\n)*)")
	message(FATAL_ERROR "${RECIPE}: no changelog entry")
endif()
string(STRIP "${CMAKE_MATCH_1}" recipe_entry)

file(STRINGS "${CHANGELOG}" lines)
list(GET lines 0 heading)
string(REPLACE "." "\\." version "${VERSION}")
if(NOT heading MATCHES "^zq \\(${version}\\) [a-z-]+; urgency=[a-z]+$")
	message(FATAL_ERROR
		"${CHANGELOG}: the latest entry is not zq ${VERSION}: ${heading}")
endif()
# The entry in RPM's form: "* <weekday> <month> <day> <year> <author> -
# <version>-<release>", then each item after "- ", its lines after two
# spaces.
set(items)
foreach(line IN LISTS lines)
	if(line MATCHES "^  \\* (.*)$")
		string(APPEND items "\n- ${CMAKE_MATCH_1}")
	elseif(line MATCHES "^    (.*)$")
		string(APPEND items "\n  ${CMAKE_MATCH_1}")
	endif()
	if(line MATCHES "^ -- ")
		if(NOT line MATCHES "^ -- ([^<]+ <[^@> ]+@[^> ]+>)  ([A-Z][a-z][a-z]), ([0-9]+) ([A-Z][a-z][a-z]) ([0-9]+) [0-9:]+ [+-][0-9]+$")
			message(FATAL_ERROR "${CHANGELOG}: malformed sign-off: ${line}")
		endif()
		set(author "${CMAKE_MATCH_1}")
		set(weekday "${CMAKE_MATCH_2}")
		set(day "${CMAKE_MATCH_3}")
		set(month_name "${CMAKE_MATCH_4}")
		set(year "${CMAKE_MATCH_5}")
		set(rpm_heading "* ${weekday} ${month_name} ${day} ${year} ${author} - ${VERSION}-${recipe_Release}")
		string(REPLACE "." "\\." escaped "${rpm_heading}")
		string(REPLACE "*" "\\*" escaped "${escaped}")
		if(NOT recipe_entry MATCHES "^${escaped}\n- [^\n]*${version}"
				OR recipe_entry STREQUAL "${rpm_heading}${items}")
			message(FATAL_ERROR "${RECIPE}: the latest changelog entry is not the "
				"packaging of ${CHANGELOG}'s, under its heading:\n${recipe_entry}\n"
				"heading:\n${rpm_heading}")
		endif()
		set(months Jan Feb Mar Apr May Jun Jul Aug Sep Oct Nov Dec)
		list(FIND months "${month_name}" month)
		math(EXPR month "${month} + 1")
		string(LENGTH "${day}" digits)
		if(digits EQUAL 1)
			set(day "0${day}")
		endif()
		if(month LESS 10)
			set(month "0${month}")
		endif()
		set(date "${year}-${month}-${day}")
		foreach(page IN LISTS PAGES)
			file(STRINGS "${page}" th REGEX "^\\.TH ")
			if(NOT th MATCHES "^\\.TH [^ ]+ [0-9]+ ${date} ")
				message(FATAL_ERROR "${page}: not dated ${date}, the "
					"date of the release in ${CHANGELOG}: ${th}")
			endif()
		endforeach()
		return()
	endif()
endforeach()
message(FATAL_ERROR "${CHANGELOG}: the latest entry has no sign-off line")
