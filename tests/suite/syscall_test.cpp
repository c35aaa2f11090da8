// SPDX-License-Identifier: ISC
// One run of each program under strace: the write calls, their order and
// their bytes, that nothing else touches standard output, and that
// nothing reads standard input.  Built for Linux programs where strace
// is found, but for sanitized ones: LeakSanitizer refuses to run under
// ptrace.

#include "programs.h"
#include "run.h"

#include <algorithm>
#include <cstddef>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace
{

// A write as strace shows it with -xx.
std::string traced_write(std::string const &bytes)
{
	return "write(1, \"" + hex_escaped(bytes) + "\", " +
	       std::to_string(bytes.size()) + ")";
}

// Whether a call acts on descriptor 1, or makes something else of it.
bool touches_stdout(std::string const &call)
{
	std::size_t const open = call.find('(');
	std::string const name = call.substr(0, open);
	std::string const args = call.substr(open + 1);
	auto const first_is_1 = [](std::string const &rest) {
		return starts_with(rest, "1,") || starts_with(rest, "1)");
	};
	std::size_t const second = args.find(", ");
	return first_is_1(args) || ((name == "dup2" || name == "dup3") &&
	                            second != std::string::npos &&
	                            first_is_1(args.substr(second + 2)));
}

TEST(CallNames, OnlyCallsOnDescriptor1Count)
{
	for (char const *call :
	     {R"(write(1, "\x50", 1))",
	      "newfstatat(1, \"\", {}, AT_EMPTY_PATH)",
	      "ioctl(1, TCGETS, 0x7ffc)", "fcntl(1, F_GETFL)", "close(1)",
	      "lseek(1, 0, SEEK_CUR)", "dup2(1, 10)", "dup2(3, 1)",
	      "dup3(3, 1, O_CLOEXEC)"})
		EXPECT_TRUE(touches_stdout(call)) << call;
	for (char const *call : {"close(10)", "exit_group(0)", "dup2(10, 11)",
	                         "fstat(11, {})", "read(0, \"\", 1)"})
		EXPECT_FALSE(touches_stdout(call)) << call;
}

// Whether a call reads standard input, which neither program does.
bool reads_stdin(std::string const &call)
{
	static char const *const names[] = {"read", "readv", "pread64",
	                                    "preadv", "preadv2"};
	return std::any_of(
	        std::begin(names), std::end(names), [&call](char const *name) {
		        return starts_with(call, std::string(name) + "(0,");
	        });
}

TEST(CallNames, EachReadOfDescriptor0ReadsStandardInput)
{
	for (char const *call :
	     {"read(0, \"\", 1)", "readv(0, [{iov_base=\"\", iov_len=1}], 1)",
	      "pread64(0, \"\", 1, 0)", "preadv(0, [], 0, 0)",
	      "preadv2(0, [], 0, 0, 0)"})
		EXPECT_TRUE(reads_stdin(call)) << call;
	for (char const *call : {"read(3, \"\\x7f\", 832)", "read(10, \"\", 1)",
	                         "pread64(3, \"\", 1, 0)", "write(0, \"\", 1)",
	                         "readlink(\"/proc/self/exe\", \"\", 1)"})
		EXPECT_FALSE(reads_stdin(call)) << call;
}

// Under qemu-user a second thread's line may split a call in two.
TEST(StraceLog, JoinsSplitCallsAndFailsOnTheUnknown)
{
	// clang-format off
	struct {
		char const *name;
		char const *log;
		std::vector<std::string> calls; // empty: an error
	} const cases[] = {
		{"split_by_another_pid",
		 "41   write(1, \"\\x50\", 1 <unfinished ...>\n"
		 "42   futex(0x7f00, FUTEX_WAIT, 2, NULL <unfinished ...>\n"
		 "41   <... write resumed>) = 1\n"
		 "41   write(1, \"\\x4e\", 1) = -1 ENOSPC (No space left on device)\n"
		 "42   <... futex resumed>) = 0\n"
		 "41   exit_group(0) = ?\n"
		 "42   +++ exited with 0 +++\n"
		 "41   +++ exited with 0 +++\n",
		 {"write(1, \"\\x50\", 1)",
		  "futex(0x7f00, FUTEX_WAIT, 2, NULL)",
		  "write(1, \"\\x4e\", 1)", "exit_group(0)"}},
		{"split_in_its_arguments",
		 "7 read(0,  <unfinished ...>\n"
		 "8 getpid() = 8\n"
		 "7 <... read resumed>\"\", 1) = 0\n",
		 {"read(0, \"\", 1)", "getpid()"}},
		{"cut_short_by_an_exit",
		 "7 futex(0x7f00, FUTEX_WAIT, 2, NULL <unfinished ...>\n"
		 "8 write(1, \"\\x50\", 1) = -1 EPIPE (Broken pipe)\n"
		 "8 --- SIGPIPE {si_signo=SIGPIPE, si_code=SI_USER} ---\n"
		 "8 +++ killed by SIGPIPE +++\n"
		 "7 +++ killed by SIGPIPE +++\n",
		 {"futex(0x7f00, FUTEX_WAIT, 2, NULL",
		  "write(1, \"\\x50\", 1)"}},
		{"unknown_call_cut_short",
		 "25250 ?\?\?( <unfinished ...>\n"
		 "25249 write(1, \"\\x50\", 1) = -1 EBADF (Bad file descriptor)\n"
		 "25249 exit_group(0) = ?\n"
		 "25250 +++ exited with 0 +++\n",
		 {"?\?\?(", "write(1, \"\\x50\", 1)", "exit_group(0)"}},
		{"without_process_ids", "close(1) = 0\n", {"close(1)"}},
		{"no_call", "9 +++ exited with 0 +++\n", {}},
		{"empty", "", {}},
		{"resumed_never_begun", "9 <... write resumed>) = 1\n", {}},
		{"resumed_by_another_pid",
		 "9 write(1, \"\\x50\", 1 <unfinished ...>\n"
		 "10 <... write resumed>) = 1\n", {}},
		{"begun_twice",
		 "9 write(1, \"\\x50\", 1 <unfinished ...>\n"
		 "9 write(1, \"\\x4e\", 1 <unfinished ...>\n", {}},
		{"unknown_line", "9 close(1) = 0\nstrace: detached\n", {}},
		{"call_without_result", "9 close(1)\n", {}},
	};
	// clang-format on
	for (auto const &c : cases)
		EXPECT_TRUE(parsed_as(strace_calls(c.log), c.calls)) << c.name;
}

class Traced : public EachWrite
{
};

TEST_P(Traced, MakesExactlyTheseWrites)
{
	auto const &[program, stream] = GetParam();
	Output const output = stream.output;
	Trace const t = trace(program.path, output);
	ASSERT_EQ(t.calls.error, "");

	EXPECT_EQ(writes(t.calls.names), per_write(program, traced_write));
	// stdio would first ask what descriptor 1 is (fstat, ioctl).  Closed,
	// its number goes to the first file the loader opens.
	for (auto const &call : t.calls.names)
		if (output != Output::closed && !starts_with(call, "write(")) {
			EXPECT_FALSE(touches_stdout(call)) << call;
		}
	EXPECT_EQ(t.outcome.out, output == Output::pipe ? program.bytes() : "");
	EXPECT_EQ(t.outcome.exit_status, 0);
	for (auto const &call : t.calls.names)
		EXPECT_FALSE(reads_stdin(call)) << call;
}

// A failed write is not retried and does not stop the later ones.
INSTANTIATE_TEST_SUITE_P(Programs, Traced, every_write_case(), Named());

} // namespace
