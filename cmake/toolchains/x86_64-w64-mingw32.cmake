# SPDX-License-Identifier: ISC
# 64-bit Windows with Debian's g++-mingw-w64-x86-64, whose C runtime is
# msvcrt.dll, run under wine (Debian: wine, wine64).  Wine makes its
# prefix (WINEPREFIX, else ~/.wine) on its first start, which takes a few
# seconds and writes to standard error; the test suite sets wine up for
# itself.  ZQ_CROSS_TARGET, if given, is the MinGW-w64 triple: Debian 13's
# g++-mingw-w64-ucrt64 is x86_64-w64-mingw32ucrt, whose runtime is UCRT;
# -DZQ_CROSS_COMPILER=clang compiles with clang and links with lld
# (Debian: clang, lld), with MinGW-w64's headers and libraries.
# Windows, unless told otherwise: -DCMAKE_SYSTEM_NAME=MSYS tries CMake's
# MSYS platform with this compiler, which still links the native runtime.
if(NOT CMAKE_SYSTEM_NAME)
	set(CMAKE_SYSTEM_NAME Windows)
endif()
set(CMAKE_SYSTEM_PROCESSOR x86_64)

if(NOT ZQ_CROSS_TARGET)
	set(ZQ_CROSS_TARGET x86_64-w64-mingw32)
endif()
include(${CMAKE_CURRENT_LIST_DIR}/cross-compiler.cmake)
# clang links with lld, and does not find the library folder of
# MinGW-w64's gcc (Debian names it <version>-win32): gcc says where.
if(ZQ_CROSS_COMPILER STREQUAL "clang")
	execute_process(COMMAND ${ZQ_CROSS_TARGET}-gcc -print-libgcc-file-name
		OUTPUT_VARIABLE zq_libgcc OUTPUT_STRIP_TRAILING_WHITESPACE
		COMMAND_ERROR_IS_FATAL ANY)
	get_filename_component(zq_gcc_libraries "${zq_libgcc}" DIRECTORY)
	set(CMAKE_EXE_LINKER_FLAGS_INIT "-fuse-ld=lld -L${zq_gcc_libraries}")
endif()

set(CMAKE_CROSSCOMPILING_EMULATOR wine)
