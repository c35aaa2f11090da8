/* SPDX-License-Identifier: ISC */
#ifndef ZQ_WINCOMPAT_UNISTD_H
#define ZQ_WINCOMPAT_UNISTD_H

/*
 * Stands in for the C runtime's <unistd.h> where that runtime is a native
 * Windows one: its write() goes through text mode, which turns each line
 * feed into a carriage return and line feed.
 */

#include <stddef.h>
#include <sys/types.h>

#ifdef __cplusplus
extern "C" {
#endif

ssize_t write(int fd, void const *buffer, size_t count);

#ifdef __cplusplus
}
#endif

#endif
