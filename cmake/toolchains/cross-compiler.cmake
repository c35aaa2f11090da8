# SPDX-License-Identifier: ISC
# Included by the cross toolchain files: the compilers for ZQ_CROSS_TARGET,
# its gcc or, with -DZQ_CROSS_COMPILER=clang, clang for that target.  CMake
# looks for binutils beside clang, and would take the host's: the target's
# own come with its gcc.  Libraries and headers come from the target's
# folder, /usr/<triple>, programs from the host.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZQ_CROSS_TARGET ZQ_CROSS_COMPILER)
if(ZQ_CROSS_COMPILER STREQUAL "clang")
	set(CMAKE_C_COMPILER clang)
	set(CMAKE_CXX_COMPILER clang++)
	set(CMAKE_C_COMPILER_TARGET ${ZQ_CROSS_TARGET})
	set(CMAKE_CXX_COMPILER_TARGET ${ZQ_CROSS_TARGET})
	foreach(tool IN ITEMS ar nm objcopy objdump ranlib readelf strip)
		string(TOUPPER "${tool}" name)
		find_program(CMAKE_${name} ${ZQ_CROSS_TARGET}-${tool}
			NO_CMAKE_FIND_ROOT_PATH REQUIRED)
	endforeach()
elseif(NOT ZQ_CROSS_COMPILER OR ZQ_CROSS_COMPILER STREQUAL "gcc")
	set(CMAKE_C_COMPILER ${ZQ_CROSS_TARGET}-gcc)
	set(CMAKE_CXX_COMPILER ${ZQ_CROSS_TARGET}-g++)
else()
	message(FATAL_ERROR "ZQ_CROSS_COMPILER is gcc or clang, not ${ZQ_CROSS_COMPILER}")
endif()

set(CMAKE_FIND_ROOT_PATH /usr/${ZQ_CROSS_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
