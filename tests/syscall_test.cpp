// SPDX-License-Identifier: ISC
// One run of each program under strace: the write calls, their order and
// their bytes, and that nothing reads standard input.

#include "programs.h"
#include "run.h"

#include <gtest/gtest.h>
#include <string>
#include <tuple>
#include <vector>

namespace
{

struct Expected {
	Program program;
	std::vector<std::string> writes;
};

void PrintTo(Expected const &expected, std::ostream *os)
{
	*os << expected.program.name;
}

Expected const runs[] = {
        {sign_marks,
         {R"(write(1, "\x50", 1))", R"(write(1, "\x4e", 1))",
          R"(write(1, "\x0a", 1))"}},
        {greeting, {R"(write(1, "\x48\x65\x6c\x6c\x6f\x20\x37\x33\x0a", 9))"}},
};

// A failed write is not retried and does not stop the later ones.
Output const outputs[] = {Output::pipe, Output::full, Output::closed};

using Case = std::tuple<Expected, Output>;

class Traced : public testing::TestWithParam<Case>
{
};

TEST_P(Traced, MakesExactlyTheseWrites)
{
#ifdef ZQ_PROMISED_SANITIZED
	GTEST_SKIP() << "LeakSanitizer refuses to run under ptrace";
#endif
	auto const &[expected, output] = GetParam();
	Trace const t = trace(expected.program.path, output);
	if (!t.skip_reason.empty())
		GTEST_SKIP() << t.skip_reason;

	EXPECT_EQ(writes(t), expected.writes);
	EXPECT_EQ(t.outcome.out,
	          output == Output::pipe ? expected.program.bytes : "");
	EXPECT_EQ(t.outcome.exit_status, 0);
	for (char const *read :
	     {"read(0,", "readv(0,", "pread64(0,", "preadv(0,", "preadv2(0,"})
		for (auto const &call : t.calls)
			EXPECT_NE(call.rfind(read, 0), 0U) << call;
}

INSTANTIATE_TEST_SUITE_P(
        Programs, Traced,
        testing::Combine(testing::ValuesIn(runs), testing::ValuesIn(outputs)),
        [](testing::TestParamInfo<Case> const &param) {
	        Output const output = std::get<1>(param.param);
	        return std::string(std::get<0>(param.param).program.name) +
	               (output == Output::pipe   ? "_stdout_pipe"
	                : output == Output::full ? "_stdout_full"
	                                         : "_stdout_closed");
        });

} // namespace
