# SPDX-License-Identifier: ISC
# 64-bit Windows with Debian's g++-mingw-w64-x86-64, whose C runtime is
# msvcrt.dll, run under wine (Debian: wine, wine64).  Wine makes its
# prefix (WINEPREFIX, else ~/.wine) on its first start, which takes a few
# seconds and writes to standard error; run `wine wineboot --init` once
# before a run whose standard error is read.
# Windows, unless told otherwise: -DCMAKE_SYSTEM_NAME=MSYS tries CMake's
# MSYS platform with this compiler, which still links the native runtime.
if(NOT CMAKE_SYSTEM_NAME)
	set(CMAKE_SYSTEM_NAME Windows)
endif()
set(CMAKE_SYSTEM_PROCESSOR x86_64)

set(zq_triple x86_64-w64-mingw32)
set(CMAKE_C_COMPILER ${zq_triple}-gcc)
set(CMAKE_CXX_COMPILER ${zq_triple}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${zq_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

# Quiet and unattended, with no display or network: no debug channels
# (Debian's wine script also stays silent about a missing wine32 then), and
# no offer to install Mono or Gecko, which nothing here needs.
set(CMAKE_CROSSCOMPILING_EMULATOR ${CMAKE_COMMAND} -E env
	WINEDEBUG=-all WINEDLLOVERRIDES=mscoree,mshtml= wine)
