# SPDX-License-Identifier: ISC
# 64-bit Windows with Debian's g++-mingw-w64-x86-64, whose C runtime is
# msvcrt.dll, run under wine (Debian: wine, wine64).  Wine makes its
# prefix (WINEPREFIX, else ~/.wine) on its first start, which takes a few
# seconds and writes to standard error; the test suite sets wine up for
# itself.  ZQ_CROSS_TARGET, if given, is the MinGW-w64 triple.
# Windows, unless told otherwise: -DCMAKE_SYSTEM_NAME=MSYS tries CMake's
# MSYS platform with this compiler, which still links the native runtime.
if(NOT CMAKE_SYSTEM_NAME)
	set(CMAKE_SYSTEM_NAME Windows)
endif()
set(CMAKE_SYSTEM_PROCESSOR x86_64)

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZQ_CROSS_TARGET)
if(NOT ZQ_CROSS_TARGET)
	set(ZQ_CROSS_TARGET x86_64-w64-mingw32)
endif()
set(CMAKE_C_COMPILER ${ZQ_CROSS_TARGET}-gcc)
set(CMAKE_CXX_COMPILER ${ZQ_CROSS_TARGET}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${ZQ_CROSS_TARGET})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
