// SPDX-License-Identifier: ISC
// What the C runtime's headers say of it, as text in the object for
// configuration to read: MinGW-w64's major version (0 where the headers
// are not MinGW-w64's), whether the runtime is Windows' UCRT, and the C
// library: glibc where the headers define __GLIBC__, musl for Linux
// headers that name no other (musl defines no macro of its own), else
// other.
#include <stdio.h>
#include <stdlib.h>

#define ZQ_TEXT(x) #x
#define ZQ_VALUE(x) ZQ_TEXT(x)
#ifndef __MINGW64_VERSION_MAJOR
#define __MINGW64_VERSION_MAJOR 0
#endif
#ifdef _UCRT
#define ZQ_UCRT "1"
#else
#define ZQ_UCRT "0"
#endif
#if defined(__GLIBC__)
#define ZQ_C_LIBRARY "glibc"
#elif defined(__linux__) && !defined(__UCLIBC__) && !defined(__BIONIC__)
#define ZQ_C_LIBRARY "musl"
#else
#define ZQ_C_LIBRARY "other"
#endif

extern char const zq_mingw_major[] =
        "zq-mingw-major=" ZQ_VALUE(__MINGW64_VERSION_MAJOR);
extern char const zq_ucrt[] = "zq-ucrt=" ZQ_UCRT;
extern char const zq_c_library[] = "zq-c-library=" ZQ_C_LIBRARY;
