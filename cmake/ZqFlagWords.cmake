# SPDX-License-Identifier: ISC
# How a compiler reads a switch among its words: the last of -fNAME and
# -fno-NAME counts.  For the build, which leaves a choice of the flags
# given to them, and for the test that reads the compile commands.
include_guard(GLOBAL)

# Sets `var` to ON where the last of -fNAME and -fno-NAME (-fNAME=... too)
# among the words that follow is -fNAME, else OFF.
function(zq_switch_on var name)
	set(on OFF)
	foreach(word IN LISTS ARGN)
		if(word MATCHES "^-f(no-)?${name}(=.*)?$")
			set(on ON)
			if(CMAKE_MATCH_1)
				set(on OFF)
			endif()
		endif()
	endforeach()
	set(${var} ${on} PARENT_SCOPE)
endfunction()
