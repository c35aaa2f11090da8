// SPDX-License-Identifier: ISC
// One run of each program under strace: the write calls, their order and
// their bytes, that nothing else touches standard output, and that
// nothing reads standard input.  Built for Linux programs where strace
// is found, but for sanitized ones: LeakSanitizer refuses to run under
// ptrace.

#include "programs.h"
#include "run.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace
{

// The program's writes as strace shows them with -xx.
std::vector<std::string> traced_writes(Program const &program)
{
	std::vector<std::string> calls;
	calls.reserve(program.writes.size());
	for (auto const &bytes : program.writes)
		calls.push_back("write(1, \"" + hex_escaped(bytes) + "\", " +
		                std::to_string(bytes.size()) + ")");
	return calls;
}

// Whether a call acts on descriptor 1, or makes something else of it.
bool touches_stdout(std::string const &call)
{
	std::size_t const open = call.find('(');
	std::string const name = call.substr(0, open);
	std::string const args = call.substr(open + 1);
	auto const first_is_1 = [](std::string const &rest) {
		return rest.rfind("1,", 0) == 0 || rest.rfind("1)", 0) == 0;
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

using Case = std::tuple<Program, Stream>;

class Traced : public testing::TestWithParam<Case>
{
};

TEST_P(Traced, MakesExactlyTheseWrites)
{
	auto const &[program, stream] = GetParam();
	Output const output = stream.output;
	Trace const t = trace(program.path, output);
	if (!t.skip_reason.empty())
		GTEST_SKIP() << t.skip_reason;

	EXPECT_EQ(writes(t), traced_writes(program));
	// stdio would first ask what descriptor 1 is (fstat, ioctl).  Closed,
	// its number goes to the first file the loader opens.
	for (auto const &call : t.calls)
		if (output != Output::closed && call.rfind("write(", 0) != 0) {
			EXPECT_FALSE(touches_stdout(call)) << call;
		}
	EXPECT_EQ(t.outcome.out, output == Output::pipe ? program.bytes() : "");
	EXPECT_EQ(t.outcome.exit_status, 0);
	for (char const *read :
	     {"read(0,", "readv(0,", "pread64(0,", "preadv(0,", "preadv2(0,"})
		for (auto const &call : t.calls)
			EXPECT_NE(call.rfind(read, 0), 0U) << call;
}

// A failed write is not retried and does not stop the later ones.
INSTANTIATE_TEST_SUITE_P(Programs, Traced,
                         testing::Combine(testing::ValuesIn(programs),
                                          testing::ValuesIn(write_outcomes)),
                         Named());

} // namespace
