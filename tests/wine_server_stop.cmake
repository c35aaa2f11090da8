# SPDX-License-Identifier: ISC
# Stops the tests' wine server, which wine_prefix.cmake started, and with
# it wine's services, then removes the server's folder, which wine leaves:
# /tmp/wine-XXXXXX/server-DEV-INODE, named for the prefix's device and
# inode in hex (wine runs without TMPDIR).  Takes PREFIX, WINESERVER and
# the ENV it runs in.
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND ${ENV} "${WINESERVER}" -k RESULT_VARIABLE status)
if(NOT status EQUAL 0)
	message(FATAL_ERROR "wineserver -k failed: ${status}")
endif()
execute_process(COMMAND ${ENV} "${WINESERVER}" -w)
execute_process(COMMAND stat -c "%d %i" "${PREFIX}"
	OUTPUT_VARIABLE id OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
separate_arguments(id)
set(hex)
foreach(number IN LISTS id)
	math(EXPR number "${number}" OUTPUT_FORMAT HEXADECIMAL)
	string(REGEX REPLACE "^0x" "" number "${number}")
	list(APPEND hex "${number}")
endforeach()
list(JOIN hex "-" hex)
file(GLOB servers LIST_DIRECTORIES true "/tmp/wine-*/server-${hex}")
if(NOT servers)
	message(FATAL_ERROR "no /tmp/wine-*/server-${hex} for ${PREFIX}: wine keeps "
		"its server's folder elsewhere, which this test must learn")
endif()
foreach(server IN LISTS servers)
	get_filename_component(folder "${server}" DIRECTORY)
	file(REMOVE_RECURSE "${server}")
	file(GLOB left "${folder}/*")
	if(NOT left)
		file(REMOVE_RECURSE "${folder}")
	endif()
endforeach()
file(GLOB servers LIST_DIRECTORIES true "/tmp/wine-*/server-${hex}")
if(servers)
	message(FATAL_ERROR "wine's server folder is left: ${servers}")
endif()
