# SPDX-License-Identifier: ISC
# The one check of a static program: fails unless FILE has no program
# interpreter and needs no shared library, and then removes it, so that
# the next build links it anew, and writes the reason to WHY where that is
# given.  Takes READELF, FILE and WHY.
cmake_minimum_required(VERSION 3.20)

execute_process(COMMAND "${READELF}" -l -d -W "${FILE}"
	OUTPUT_VARIABLE out ERROR_VARIABLE err RESULT_VARIABLE status)
set(why)
if(NOT status EQUAL 0)
	set(why "readelf failed: ${err}")
elseif(out MATCHES "\n *INTERP ")
	set(why "it has a program interpreter")
elseif(out MATCHES "\\(NEEDED\\)")
	set(why "it needs shared libraries")
endif()
if(why)
	file(REMOVE "${FILE}")
	if(WHY)
		file(WRITE "${WHY}" "${why}")
	endif()
	message(FATAL_ERROR "${FILE} is not static: ${why}")
endif()
