// Each program started as a process, under every condition a caller may
// give it: the bytes on standard output, standard error and the end.

#include "programs.h"
#include "run.h"

#include <csignal>
#include <gtest/gtest.h>
#include <tuple>

namespace
{

struct Condition {
	char const *name;
	Start start;
	bool captured; // whether the test sees what the program wrote
	int exit_status;
	int signal;
};

void PrintTo(Condition const &condition, std::ostream *os)
{
	*os << condition.name;
}

Condition const conditions[] = {
        {"pipe", {{}, Environment::inherited, Output::pipe}, true, 0, 0},
        {"file", {{}, Environment::inherited, Output::file}, true, 0, 0},
        {"options",
         {{"-n", "--help", "--version", "-"},
          Environment::inherited,
          Output::pipe},
         true,
         0,
         0},
        {"operands",
         {{"", "73", "-5", "Hello 73", "\n"},
          Environment::inherited,
          Output::pipe},
         true,
         0,
         0},
        {"empty_environment",
         {{}, Environment::empty, Output::pipe},
         true,
         0,
         0},
        {"assorted_environment",
         {{}, Environment::assorted, Output::pipe},
         true,
         0,
         0},
        // Write failures are ignored, by design: still status 0, silent.
        {"stdout_closed",
         {{}, Environment::inherited, Output::closed},
         false,
         0,
         0},
#ifdef __linux__
        {"stdout_full",
         {{}, Environment::inherited, Output::full},
         false,
         0,
         0},
#endif
        // The platform's default disposition: a reader gone ends the run.
        {"stdout_broken_pipe",
         {{}, Environment::inherited, Output::broken_pipe},
         false,
         -1,
         SIGPIPE},
};

Program const programs[] = {sign_marks, greeting};

using Case = std::tuple<Program, Condition>;

class Started : public testing::TestWithParam<Case>
{
};

TEST_P(Started, WritesExactlyItsBytes)
{
	auto const &[program, condition] = GetParam();
	Outcome const outcome = run(program.path, condition.start);

	EXPECT_EQ(outcome.out, condition.captured ? program.bytes : "");
	EXPECT_EQ(outcome.err, "");
	EXPECT_EQ(outcome.exit_status, condition.exit_status);
	EXPECT_EQ(outcome.signal, condition.signal);
}

INSTANTIATE_TEST_SUITE_P(Programs, Started,
                         testing::Combine(testing::ValuesIn(programs),
                                          testing::ValuesIn(conditions)),
                         [](testing::TestParamInfo<Case> const &param) {
	                         return std::string(
	                                        std::get<0>(param.param).name) +
	                                "_" + std::get<1>(param.param).name;
                         });

} // namespace
