// SPDX-License-Identifier: ISC
// MinGW-w64's major version as text in the object, for configuration to
// read; 0 where the headers are not MinGW-w64's.
#include <stdlib.h>

#define ZQ_TEXT(x) #x
#define ZQ_VALUE(x) ZQ_TEXT(x)
#ifndef __MINGW64_VERSION_MAJOR
#define __MINGW64_VERSION_MAJOR 0
#endif

extern char const zq_mingw_major[] =
        "zq-mingw-major=" ZQ_VALUE(__MINGW64_VERSION_MAJOR);
