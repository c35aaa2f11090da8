// SPDX-License-Identifier: ISC
// Makes WASI calls directly, one of them failing, and then writes on
// descriptor 1, in one call of its own, each call as the runner's trace
// should show it: its arguments and its result as the module saw them.
#include <stdio.h>
#include <wasi/api.h>

namespace
{

char shown[512];
size_t used = 0;

template <class... Values> void show(char const *format, Values... values)
{
	int const n =
	        snprintf(shown + used, sizeof shown - used, format, values...);
	if (n > 0)
		used += static_cast<size_t>(n);
}

unsigned address(void const *p)
{
	return static_cast<unsigned>(reinterpret_cast<uintptr_t>(p));
}

} // namespace

int main()
{
	// Two buffers on descriptor 2.
	static __wasi_ciovec_t const to_2[] = {
	        {reinterpret_cast<uint8_t const *>("2"), 1},
	        {reinterpret_cast<uint8_t const *>("\n"), 1}};
	__wasi_size_t written = 0;
	__wasi_errno_t result = __wasi_fd_write(2, to_2, 2, &written);
	show("fd_write(2, [\"\\x32\", \"\\x0a\"], 2, %u) = %u\n",
	     address(&written), unsigned{result});

	// A descriptor that is not open.
	__wasi_fdstat_t stat;
	result = __wasi_fd_fdstat_get(9, &stat);
	show("fd_fdstat_get(9, %u) = %u\n", address(&stat), unsigned{result});

	// A 64-bit argument.
	__wasi_timestamp_t time = 0;
	result = __wasi_clock_time_get(__WASI_CLOCKID_MONOTONIC, 1000, &time);
	show("clock_time_get(%u, 1000, %u) = %u\n",
	     unsigned{__WASI_CLOCKID_MONOTONIC}, address(&time),
	     unsigned{result});

	__wasi_ciovec_t const to_1 = {reinterpret_cast<uint8_t *>(shown), used};
	(void)__wasi_fd_write(1, &to_1, 1, &written);
	return 0;
}
