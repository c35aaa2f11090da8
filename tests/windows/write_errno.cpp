// SPDX-License-Identifier: ISC
// Writes one byte on descriptor 1 through the layer's write() and then,
// on descriptor 2, the name of the errno that it came back with.  Given a
// Windows error number, WriteFile fails with it instead of writing: this
// object's own __imp_WriteFile comes before KERNEL32's import library, so
// the layer's call reaches the stand-in.
#include <errno.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <windows.h>

namespace
{

DWORD given_error = 0;

BOOL WINAPI failing_write(HANDLE, LPCVOID, DWORD, LPDWORD written, LPOVERLAPPED)
{
	*written = 0;
	SetLastError(given_error);
	return FALSE;
}

using Write = BOOL(WINAPI *)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);

Write kernel32_write()
{
	return reinterpret_cast<Write>(reinterpret_cast<void (*)()>(
	        GetProcAddress(GetModuleHandleA("kernel32.dll"), "WriteFile")));
}

char const *name_of(int number)
{
	switch (number) {
	case EPIPE:
		return "EPIPE\n";
	case ENOSPC:
		return "ENOSPC\n";
	case EBADF:
		return "EBADF\n";
	case EIO:
		return "EIO\n";
	default:
		return "another\n";
	}
}

} // namespace

extern "C" {
Write __imp_WriteFile = nullptr;
}

int main(int argc, char **argv)
{
	Write const real = kernel32_write();
	__imp_WriteFile = real;
	if (argc > 1) {
		given_error = static_cast<DWORD>(strtoul(argv[1], nullptr, 10));
		__imp_WriteFile = failing_write;
	}
	errno = 0;
	char const *name = write(1, "x", 1) == 1 ? "SUCCESS\n" : name_of(errno);
	DWORD shown = 0;
	real(GetStdHandle(STD_ERROR_HANDLE), name,
	     static_cast<DWORD>(strlen(name)), &shown, nullptr);
	return 0;
}
