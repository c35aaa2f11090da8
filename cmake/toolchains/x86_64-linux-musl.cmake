# SPDX-License-Identifier: ISC
# Builds for x86_64 Linux against musl with Debian's musl-tools.  musl-gcc
# compiles C++ as well, but there is no C++ library for musl: the programs
# need none; the test suite is the host's, built apart for this build.
set(CMAKE_SYSTEM_NAME Linux)
set(CMAKE_SYSTEM_PROCESSOR x86_64)
# The machine and its C library, as the tests and the packages name it,
# declared apart from what the compiler turns out to give; musl-gcc tells
# CMake its library folder on Debian 13 and not on 12.
list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZQ_CROSS_TARGET)
if(NOT ZQ_CROSS_TARGET)
	set(ZQ_CROSS_TARGET x86_64-linux-musl)
endif()
set(CMAKE_LIBRARY_ARCHITECTURE ${ZQ_CROSS_TARGET})

set(CMAKE_C_COMPILER musl-gcc)
set(CMAKE_CXX_COMPILER musl-gcc)

set(CMAKE_FIND_ROOT_PATH /usr/lib/musl /usr/lib/x86_64-linux-musl)
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)
