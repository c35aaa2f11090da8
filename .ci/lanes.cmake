# SPDX-License-Identifier: ISC
# Lists CI's lanes, read from CMakePresets.json: one line for each test
# preset that is not hidden,
#
#   NAME TARGET [RELEASE...]
#
# with the cross target that its programs are built for ("-" for the
# host's), followed through `inherits`, and the Debian
# releases named in its vendor field, "zq": {"releases": [...]}; none
# named means every release.
#
# usage: cmake -P .ci/lanes.cmake
cmake_minimum_required(VERSION 3.20)

file(READ "${CMAKE_CURRENT_LIST_DIR}/../CMakePresets.json" json)

# Sets `var` to the index of configure preset `name`.
function(configure_index var name)
	string(JSON count LENGTH "${json}" configurePresets)
	math(EXPR last "${count} - 1")
	foreach(i RANGE ${last})
		string(JSON this GET "${json}" configurePresets ${i} name)
		if(this STREQUAL name)
			set(${var} ${i} PARENT_SCOPE)
			return()
		endif()
	endforeach()
	message(FATAL_ERROR "no configure preset ${name}")
endfunction()

# Sets `var` to cache variable `cache` of configure preset `name`, as
# CMake resolves it: the preset's own, else the first parent's that has it.
function(cache_variable var name cache)
	configure_index(i "${name}")
	string(JSON value ERROR_VARIABLE none GET "${json}"
		configurePresets ${i} cacheVariables ${cache})
	if(none)
		set(value)
		string(JSON parents ERROR_VARIABLE none GET "${json}" configurePresets ${i} inherits)
		if(NOT none AND NOT parents MATCHES "^\\[")
			set(parents "[\"${parents}\"]")
		endif()
		if(NOT none)
			string(JSON count LENGTH "${parents}")
			math(EXPR last "${count} - 1")
			foreach(p RANGE ${last})
				string(JSON parent GET "${parents}" ${p})
				cache_variable(value "${parent}" ${cache})
				if(NOT value STREQUAL "")
					break()
				endif()
			endforeach()
		endif()
	endif()
	set(${var} "${value}" PARENT_SCOPE)
endfunction()

string(JSON count LENGTH "${json}" testPresets)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
	string(JSON hidden ERROR_VARIABLE none GET "${json}" testPresets ${i} hidden)
	if(hidden)
		continue()
	endif()
	string(JSON name GET "${json}" testPresets ${i} name)
	string(JSON configure GET "${json}" testPresets ${i} configurePreset)
	cache_variable(target "${configure}" ZQ_CROSS_TARGET)
	if(target STREQUAL "")
		set(target -)
	endif()
	set(line "${name} ${target}")
	string(JSON releases ERROR_VARIABLE none GET "${json}" testPresets ${i} vendor zq releases)
	if(NOT none)
		string(JSON n LENGTH "${releases}")
		math(EXPR n_last "${n} - 1")
		foreach(r RANGE ${n_last})
			string(JSON release GET "${releases}" ${r})
			string(APPEND line " ${release}")
		endforeach()
	endif()
	message("${line}")
endforeach()
