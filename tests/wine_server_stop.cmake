# SPDX-License-Identifier: ISC
# Stops the tests' wine server, which wine_prefix.cmake started, and with
# it wine's services.  Takes WINESERVER and the ENV it runs in.
cmake_minimum_required(VERSION 3.20)
execute_process(COMMAND ${ENV} "${WINESERVER}" -k RESULT_VARIABLE status)
if(NOT status EQUAL 0)
	message(FATAL_ERROR "wineserver -k failed: ${status}")
endif()
