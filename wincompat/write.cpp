// SPDX-License-Identifier: ISC
#include <unistd.h>

#include <errno.h>
#include <windows.h>

/*
 * write() for descriptor 1 alone, as one WriteFile call on the standard
 * output handle: no text mode, no buffering.  Failures set errno and are
 * never reported otherwise.
 */

namespace
{

struct error_map {
	DWORD error;
	int number;
};

// A pipe whose reader has gone is EPIPE, as on POSIX systems, though
// there is no SIGPIPE.
constexpr error_map error_numbers[] = {
        {ERROR_NO_DATA, EPIPE},            // Windows
        {ERROR_BROKEN_PIPE, EPIPE},        // Windows
        {ERROR_PIPE_NOT_CONNECTED, EPIPE}, // wine
        {ERROR_DISK_FULL, ENOSPC},
        {ERROR_HANDLE_DISK_FULL, ENOSPC},
        {ERROR_INVALID_HANDLE, EBADF},
        {ERROR_ACCESS_DENIED, EBADF}, // not open for writing
};

int error_number(DWORD error)
{
	size_t const count = sizeof error_numbers / sizeof error_numbers[0];
	for (size_t i = 0; i < count; i++) {
		if (error_numbers[i].error == error)
			return error_numbers[i].number;
	}
	return EIO;
}

ssize_t fail(int number)
{
	errno = number;
	return -1;
}

} // namespace

extern "C" ssize_t write(int fd, void const *buffer, size_t count)
{
	if (fd != 1)
		return fail(EBADF);
	HANDLE out = GetStdHandle(STD_OUTPUT_HANDLE);
	if (out == nullptr || out == INVALID_HANDLE_VALUE)
		return fail(EBADF);
	// WriteFile's null write is the device's to make of: on a pipe the
	// reader's ReadFile can end with no bytes, which it takes for the end.
	if (count == 0)
		return 0;

	// A larger count is a short write, as POSIX allows.
	DWORD const chunk =
	        count > MAXDWORD ? MAXDWORD : static_cast<DWORD>(count);
	DWORD written = 0;
	if (!WriteFile(out, buffer, chunk, &written, nullptr))
		return fail(error_number(GetLastError()));
	return static_cast<ssize_t>(written);
}
