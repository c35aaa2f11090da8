# SPDX-License-Identifier: ISC
include_guard(GLOBAL)
set(zq_expected_output "${CMAKE_CURRENT_LIST_DIR}/expected-output")

# Sets `var` to the hex bytes of each write call that `program` makes, as
# a list in call order.
function(zq_expected_writes var program)
	file(STRINGS "${zq_expected_output}" lines REGEX "^${program} ")
	if(NOT lines)
		message(FATAL_ERROR "${zq_expected_output}: no line for ${program}")
	endif()
	string(REGEX REPLACE " +" ";" writes "${lines}")
	list(REMOVE_AT writes 0)
	set(${var} ${writes} PARENT_SCOPE)
endfunction()
