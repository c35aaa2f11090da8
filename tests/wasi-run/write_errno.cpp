// SPDX-License-Identifier: ISC
// Writes one byte on descriptor 1 and then, on descriptor 2, the name of
// the errno that the write came back with, as wasi-libc names it.
#include <string.h>
#include <wasi/api.h>

namespace
{

char const *name_of(__wasi_errno_t result)
{
	switch (result) {
	case __WASI_ERRNO_SUCCESS:
		return "SUCCESS\n";
	case __WASI_ERRNO_NOSPC:
		return "NOSPC\n";
	case __WASI_ERRNO_PIPE:
		return "PIPE\n";
	case __WASI_ERRNO_BADF:
		return "BADF\n";
	default:
		return "another\n";
	}
}

} // namespace

int main()
{
	__wasi_ciovec_t const byte = {reinterpret_cast<uint8_t const *>("x"),
	                              1};
	__wasi_size_t written = 0;
	char const *name = name_of(__wasi_fd_write(1, &byte, 1, &written));
	__wasi_ciovec_t const shown = {reinterpret_cast<uint8_t const *>(name),
	                               strlen(name)};
	(void)__wasi_fd_write(2, &shown, 1, &written);
	return 0;
}
