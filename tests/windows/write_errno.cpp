// SPDX-License-Identifier: ISC
// The write layer's fixture.  This object's own __imp_WriteFile and
// __imp_GetStdHandle come before KERNEL32's import library, so the layer's
// calls reach the stand-ins here, which pass on every call that is not
// theirs to take.
//
// Given `contract`, it holds the layer's write() to what BUILDING.md says
// of it, one call per case of the table below, against stand-ins that
// record what the layer asked and answer as the case says.  Each case that
// went wrong is a line on descriptor 2 with its name and values, and the
// exit status is then 1; descriptor 1 says how many cases ran.
//
// Otherwise it writes one byte on descriptor 1 through write() and then,
// on descriptor 2, the name of the errno that it came back with.  Given a
// Windows error number, WriteFile fails with it instead of writing.
#include <errno.h>
#include <limits.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>
#include <windows.h>

namespace
{

using Write = BOOL(WINAPI *)(HANDLE, LPCVOID, DWORD, LPDWORD, LPOVERLAPPED);
using StdHandle = HANDLE(WINAPI *)(DWORD);

template <typename Function> Function kernel32(char const *name)
{
	return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(
	        GetProcAddress(GetModuleHandleA("kernel32.dll"), name)));
}

// Looked up on first use, which may come before main(): the C runtime's
// start-up calls through the stand-ins too.
Write real_write()
{
	static Write real = nullptr;
	if (real == nullptr)
		real = kernel32<Write>("WriteFile");
	return real;
}

StdHandle real_std_handle()
{
	static StdHandle real = nullptr;
	if (real == nullptr)
		real = kernel32<StdHandle>("GetStdHandle");
	return real;
}

// What GetStdHandle gives for standard output.
enum class Output : unsigned char { handle, none, invalid };

constexpr long long no_call = -1;
constexpr DWORD all = MAXDWORD;

struct Case {
	char const *name;
	int fd;
	size_t count;
	Output output;
	DWORD error;  // WriteFile fails with it; 0, it succeeds
	DWORD writes; // what WriteFile writes at most, where it succeeds
	ssize_t result;
	int errno_number; // after a failure; 0, not read
	long long asked;  // WriteFile's count, in its one call; or no_call
};

// clang-format off
Case const cases[] = {
	// Descriptor 1 alone, on the standard output handle.
	{"descriptor_1",          1,       9, Output::handle,  0, all, 9,  0,     9},
	{"descriptor_0",          0,       9, Output::handle,  0, all, -1, EBADF, no_call},
	{"descriptor_2",          2,       9, Output::handle,  0, all, -1, EBADF, no_call},
	{"descriptor_3",          3,       9, Output::handle,  0, all, -1, EBADF, no_call},
	{"descriptor_minus_1",    -1,      9, Output::handle,  0, all, -1, EBADF, no_call},
	{"descriptor_int_min",    INT_MIN, 9, Output::handle,  0, all, -1, EBADF, no_call},
	{"descriptor_int_max",    INT_MAX, 9, Output::handle,  0, all, -1, EBADF, no_call},
	{"no_output_handle",      1,       9, Output::none,    0, all, -1, EBADF, no_call},
	{"invalid_output_handle", 1,       9, Output::invalid, 0, all, -1, EBADF, no_call},
	// Counts of one and of none, which is no call.
	{"one_byte",              1,       1, Output::handle,  0, all, 1,  0,     1},
	{"zero_count",            1,       0, Output::handle,  0, all, 0,  0,     no_call},
	{"zero_count_no_handle",  1,       0, Output::none,    0, all, -1, EBADF, no_call},
	// What WriteFile can be asked at most, and counts past it; where
	// size_t is 32 bits there are none, and ssize_t cannot hold MAXDWORD.
	// (size_t)-1 and SSIZE_MAX + 1 are what a negative count becomes.
#if SIZE_MAX > MAXDWORD
	{"count_maxdword",        1,       MAXDWORD, Output::handle, 0, all, MAXDWORD, 0, MAXDWORD},
	{"count_maxdword_plus_1", 1,       size_t{MAXDWORD} + 1, Output::handle, 0, all, MAXDWORD, 0, MAXDWORD},
	{"count_maxdword_plus_2", 1,       size_t{MAXDWORD} + 2, Output::handle, 0, all, MAXDWORD, 0, MAXDWORD},
	{"count_2_to_the_40",     1,       size_t{1} << 40, Output::handle, 0, all, MAXDWORD, 0, MAXDWORD},
	{"count_size_max",        1,       SIZE_MAX, Output::handle, 0, all, MAXDWORD, 0, MAXDWORD},
	{"count_ssize_max_plus_1", 1,      size_t{SSIZE_MAX} + 1, Output::handle, 0, all, MAXDWORD, 0, MAXDWORD},
#endif
	// Short writes return what WriteFile wrote, after its one call.
	{"short_write",           1,       9, Output::handle,  0, 4,   4,  0,     9},
	{"short_write_of_1",      1,       9, Output::handle,  0, 1,   1,  0,     9},
	{"short_write_capped",    1,       SIZE_MAX, Output::handle, 0, 65536, 65536, 0, MAXDWORD},
	// Failures: -1, and errno for the Windows error.
	{"broken_pipe",           1,       9, Output::handle,  ERROR_BROKEN_PIPE,    all, -1, EPIPE,  9},
	{"disk_full",             1,       9, Output::handle,  ERROR_DISK_FULL,      all, -1, ENOSPC, 9},
	{"invalid_handle",        1,       9, Output::handle,  ERROR_INVALID_HANDLE, all, -1, EBADF,  9},
	{"access_denied",         1,       9, Output::handle,  ERROR_ACCESS_DENIED,  all, -1, EBADF,  9},
	{"gen_failure",           1,       9, Output::handle,  ERROR_GEN_FAILURE,    all, -1, EIO,    9},
	{"failure_of_maxdword",   1,       SIZE_MAX, Output::handle, ERROR_NO_DATA, all, -1, EPIPE, MAXDWORD},
};
// clang-format on

// The stand-ins' own handles: addresses, which no real handle is.
char std_handles[3]; // input, output, error

enum class Mode : unsigned char { kernel32, failing, contract };
Mode mode = Mode::kernel32;
DWORD given_error = 0;
Case const *current = nullptr;

// What the layer asked of WriteFile in one case.
struct Calls {
	int count = 0;
	HANDLE handle = nullptr;
	void const *buffer = nullptr;
	DWORD bytes = 0;
};
Calls calls;

HANDLE WINAPI std_handle(DWORD which)
{
	if (mode != Mode::contract)
		return real_std_handle()(which);
	switch (which) {
	case STD_INPUT_HANDLE:
		return &std_handles[0];
	case STD_OUTPUT_HANDLE:
		if (current->output == Output::none)
			return nullptr;
		if (current->output == Output::invalid)
			return INVALID_HANDLE_VALUE;
		return &std_handles[1];
	case STD_ERROR_HANDLE:
		return &std_handles[2];
	default:
		SetLastError(ERROR_INVALID_PARAMETER);
		return INVALID_HANDLE_VALUE;
	}
}

BOOL WINAPI write_file(HANDLE handle, LPCVOID buffer, DWORD bytes,
                       LPDWORD written, LPOVERLAPPED overlapped)
{
	if (mode == Mode::kernel32)
		return real_write()(handle, buffer, bytes, written, overlapped);
	DWORD const error =
	        mode == Mode::failing ? given_error : current->error;
	if (mode == Mode::contract) {
		++calls.count;
		calls.handle = handle;
		calls.buffer = buffer;
		calls.bytes = bytes;
	}
	*written = 0;
	if (error != 0) {
		SetLastError(error);
		return FALSE;
	}
	DWORD const most = mode == Mode::contract ? current->writes : all;
	*written = bytes < most ? bytes : most;
	return TRUE;
}

// One line of the fixture's output, made without the C++ library, which
// clang's toolchain for the target does not find.
class Line
{
      public:
	Line &text(char const *words)
	{
		while (*words != '\0' && size < sizeof bytes)
			bytes[size++] = *words++;
		return *this;
	}

	Line &number(long long value)
	{
		unsigned long long magnitude =
		        value < 0
		                ? 0ULL - static_cast<unsigned long long>(value)
		                : static_cast<unsigned long long>(value);
		char digits[24];
		size_t count = 0;
		do {
			digits[count++] =
			        static_cast<char>('0' + magnitude % 10);
			magnitude /= 10;
		} while (magnitude != 0);
		if (value < 0)
			text("-");
		while (count > 0 && size < sizeof bytes)
			bytes[size++] = digits[--count];
		return *this;
	}

	Line &errno_name(int value)
	{
		switch (value) {
		case 0:
			return text("0 (none)");
		case EPIPE:
			return text("EPIPE");
		case ENOSPC:
			return text("ENOSPC");
		case EBADF:
			return text("EBADF");
		case EIO:
			return text("EIO");
		case EINVAL:
			return text("EINVAL");
		default:
			return number(value);
		}
	}

	void show(DWORD which)
	{
		DWORD shown = 0;
		real_write()(real_std_handle()(which), bytes,
		             static_cast<DWORD>(size), &shown, nullptr);
	}

      private:
	char bytes[256];
	size_t size = 0;
};

char const *handle_name(HANDLE handle)
{
	static char const *const names[] = {
	        "standard input's", "standard output's", "standard error's"};
	for (int i = 0; i < 3; i++) {
		if (handle == &std_handles[i])
			return names[i];
	}
	return handle == INVALID_HANDLE_VALUE ? "INVALID_HANDLE_VALUE"
	       : handle == nullptr            ? "a null handle"
	                                      : "another handle";
}

// Says on descriptor 2 what went wrong in one case, a line each; true if
// nothing did.
bool check(Case const &c)
{
	static char const bytes[] = "Hello 73\n";
	calls = Calls{};
	current = &c;
	errno = 0;
	ssize_t const result = write(c.fd, bytes, c.count);
	int const number = errno;
	bool right = true;
	auto const say = [&](Line &line) {
		line.text("\n").show(STD_ERROR_HANDLE);
		right = false;
	};
	auto const line = [&]() {
		Line start;
		start.text(c.name).text(": ");
		return start;
	};
	if (result != c.result)
		say(line().text("write() returned ")
		            .number(result)
		            .text(", expected ")
		            .number(c.result));
	if (c.errno_number != 0 && number != c.errno_number)
		say(line().text("errno ")
		            .errno_name(number)
		            .text(", expected ")
		            .errno_name(c.errno_number));
	int const expected = c.asked == no_call ? 0 : 1;
	if (calls.count != expected)
		say(line().text("WriteFile calls: ")
		            .number(calls.count)
		            .text(", expected ")
		            .number(expected));
	if (calls.count == 0 || c.asked == no_call)
		return right;
	if (calls.bytes != c.asked)
		say(line().text("WriteFile asked for ")
		            .number(calls.bytes)
		            .text(" bytes, expected ")
		            .number(c.asked));
	if (calls.handle != &std_handles[1])
		say(line().text("WriteFile given ")
		            .text(handle_name(calls.handle))
		            .text(", expected standard output's"));
	if (calls.buffer != bytes)
		say(line().text(
		        "WriteFile given another buffer than write()'s"));
	return right;
}

int contract()
{
	mode = Mode::contract;
	bool right = true;
	for (Case const &c : cases)
		right = check(c) && right;
	mode = Mode::kernel32;
	Line().text("contract: ")
	        .number(static_cast<long long>(sizeof cases / sizeof cases[0]))
	        .text(" cases\n")
	        .show(STD_OUTPUT_HANDLE);
	return right ? 0 : 1;
}

} // namespace

extern "C" {
Write __imp_WriteFile = write_file;
StdHandle __imp_GetStdHandle = std_handle;
}

int main(int argc, char **argv)
{
	if (argc > 1 && strcmp(argv[1], "contract") == 0)
		return contract();
	if (argc > 1) {
		given_error = static_cast<DWORD>(strtoul(argv[1], nullptr, 10));
		mode = Mode::failing;
	}
	errno = 0;
	bool const wrote = write(1, "x", 1) == 1;
	int const number = errno;
	mode = Mode::kernel32;
	Line name;
	if (wrote)
		name.text("SUCCESS");
	else
		name.errno_name(number);
	name.text("\n").show(STD_ERROR_HANDLE);
	return 0;
}
