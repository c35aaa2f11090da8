# SPDX-License-Identifier: ISC
# Lists CI's lanes, read from CMakePresets.json: one line for each test
# preset that is not hidden,
#
#   NAME TARGET [RELEASE...]
#
# with the cross target that its programs are built for ("-" for the
# host's), followed through `inherits` (or, for a toolchain file that
# names none, the triple of its <triple>-g++), and the Debian
# releases named in its vendor field, "zq": {"releases": [...]}; none
# named means every release.
#
# With -DFIELD=<key>, it lists instead every test preset, hidden or
# not, as NAME VALUE: the preset's value at `execution` <key>, its own or
# inherited, "(none)" where none has one.
#
# usage: cmake [-DFIELD=<key>] -P .ci/lanes.cmake
cmake_minimum_required(VERSION 3.20)

include(${CMAKE_CURRENT_LIST_DIR}/presets.cmake)
set(json "${preset_json}")

# The target of a toolchain file that names no ZQ_CROSS_TARGET, a user's
# own: its C++ compiler's name, <triple>-g++, which is also its package's.
# One that names another compiler (musl-gcc) builds for the host's
# machine, with a compiler that CI installs for every run.
function(toolchain_target var file)
	string(REPLACE "\${sourceDir}" "${CMAKE_CURRENT_LIST_DIR}/.." file "${file}")
	file(STRINGS "${file}" compiler REGEX "^set\\(CMAKE_CXX_COMPILER ")
	set(${var} "" PARENT_SCOPE)
	if(compiler MATCHES "^set\\(CMAKE_CXX_COMPILER \"?([^ \")]+)-g\\+\\+\"?\\)$")
		set(${var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
	endif()
endfunction()

string(JSON count LENGTH "${json}" testPresets)
math(EXPR last "${count} - 1")
foreach(i RANGE ${last})
	if(FIELD)
		string(JSON name GET "${json}" testPresets ${i} name)
		preset_value(value testPresets "${name}" execution ${FIELD})
		if(value STREQUAL "")
			set(value "(none)")
		endif()
		message("${name} ${value}")
		continue()
	endif()
	string(JSON hidden ERROR_VARIABLE none GET "${json}" testPresets ${i} hidden)
	if(hidden)
		continue()
	endif()
	string(JSON name GET "${json}" testPresets ${i} name)
	string(JSON configure GET "${json}" testPresets ${i} configurePreset)
	preset_value(target configurePresets "${configure}" cacheVariables ZQ_CROSS_TARGET)
	preset_value(toolchain configurePresets "${configure}" toolchainFile)
	if(target STREQUAL "" AND NOT toolchain STREQUAL "")
		toolchain_target(target "${toolchain}")
	endif()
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
