# SPDX-License-Identifier: ISC
# The changelog's latest entry must be this release, in Debian's format:
# its heading first, its sign-off line after.  Takes CHANGELOG and VERSION.
cmake_minimum_required(VERSION 3.20)

file(STRINGS "${CHANGELOG}" lines)
list(GET lines 0 heading)
string(REPLACE "." "\\." version "${VERSION}")
if(NOT heading MATCHES "^zq \\(${version}\\) [a-z-]+; urgency=[a-z]+$")
	message(FATAL_ERROR
		"${CHANGELOG}: the latest entry is not zq ${VERSION}: ${heading}")
endif()
foreach(line IN LISTS lines)
	if(line MATCHES "^ -- ")
		if(NOT line MATCHES "^ -- [^<]+ <[^@> ]+@[^> ]+>  [A-Z][a-z][a-z], [0-9]+ [A-Z][a-z][a-z] [0-9]+ [0-9:]+ [+-][0-9]+$")
			message(FATAL_ERROR "${CHANGELOG}: malformed sign-off: ${line}")
		endif()
		return()
	endif()
endforeach()
message(FATAL_ERROR "${CHANGELOG}: the latest entry has no sign-off line")
