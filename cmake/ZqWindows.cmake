# SPDX-License-Identifier: ISC
# Native Windows C runtimes (MinGW-w64's msvcrt or UCRT: Debian's
# mingw-w64, MSYS2's MINGW64, UCRT64 and CLANG64) write through text mode,
# which turns each line feed into a carriage return and line feed.  There
# the programs get write() from wincompat/ instead.  What counts is what
# the compiler predefines, not CMAKE_SYSTEM_NAME: a MinGW compiler told
# the system is MSYS still links a native runtime, while MSYS2's MSYS gcc
# (__CYGWIN__) links msys-2.0.dll, whose write() is POSIX.
#
# Included from ZqTargetOptions.cmake once the other options are chosen;
# sets ZQ_NATIVE_WINDOWS.
include_guard(GLOBAL)

include(CheckCXXSourceCompiles)

check_cxx_source_compiles([[
#if !defined(_WIN32) || defined(__CYGWIN__)
#error not a native Windows C runtime
#endif
int main()
{
	return 0;
}
]] ZQ_NATIVE_WINDOWS)
