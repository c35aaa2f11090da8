# SPDX-License-Identifier: ISC
# A tool's output as a list of its lines, the last line feed dropped.
include_guard(GLOBAL)

function(zq_lines var text)
	string(REGEX REPLACE "\n$" "" text "${text}")
	string(REPLACE "\n" ";" text "${text}")
	set(${var} "${text}" PARENT_SCOPE)
endfunction()
