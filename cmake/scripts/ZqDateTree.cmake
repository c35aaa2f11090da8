# SPDX-License-Identifier: ISC
# For the scripts that CPack runs: zq_date_tree(), the one way a package's
# files are dated.  Takes CPACK_ZQ_TOUCH, GNU touch.
include_guard(GLOBAL)

# Where SOURCE_DATE_EPOCH is set, gives `top` and everything below it
# (links themselves, not what they point to) that time, whatever the build
# clock said when they were made; `package` names the package for the
# message where touch is missing.
function(zq_date_tree package top)
	set(epoch "$ENV{SOURCE_DATE_EPOCH}")
	if(epoch STREQUAL "")
		return()
	endif()
	if(NOT CPACK_ZQ_TOUCH)
		message(FATAL_ERROR "GNU touch is needed to date the ${package} package")
	endif()
	file(GLOB_RECURSE entries LIST_DIRECTORIES true "${top}/*")
	execute_process(COMMAND "${CPACK_ZQ_TOUCH}" -h -d @${epoch} ${entries} "${top}"
		COMMAND_ERROR_IS_FATAL ANY)
endfunction()
