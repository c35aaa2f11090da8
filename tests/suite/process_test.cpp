// SPDX-License-Identifier: ISC
// Each program started as a process, under every condition a caller may
// give it: the bytes on standard output, standard error and the end.

#include "build.h"
#include "programs.h"
#include "run.h"

#include <cstdint>
#include <gtest/gtest.h>
#include <ostream>
#include <signal.h>
#include <string>
#include <tuple>
#include <vector>

namespace
{

// What the test sees on standard output: all of the program's bytes, or
// nothing where they cannot be read back.
enum class Seen : std::uint8_t { bytes, nothing };

struct Ending {
	int exit_status; // -1 when ended by a signal
	int signal;
};

Ending const exited_0{0, 0};
Ending const killed_by_sigpipe{-1, SIGPIPE};

struct Condition {
	char const *name;
	std::vector<std::string> args;
	Environment environment;
	Output output;
	Seen seen;
	Ending ending;
};

// Write failures are ignored by design: a closed or full standard output
// still ends with status 0 and a silent standard error. A reader gone
// ends the run by the platform's default SIGPIPE; Windows and WASI have
// none, and there the write fails and the run ends with status 0.
// clang-format off
Condition const conditions[] = {
	{"pipe",                 {},                                  Environment::inherited, Output::pipe,        Seen::bytes,   exited_0},
	{"file",                 {},                                  Environment::inherited, Output::file,        Seen::bytes,   exited_0},
	{"options",              {"-n", "--help", "--version", "-"},  Environment::inherited, Output::pipe,        Seen::bytes,   exited_0},
	{"operands",             {"", "73", "-5", "Hello 73", "\n"},  Environment::inherited, Output::pipe,        Seen::bytes,   exited_0},
	{"empty_environment",    {},                                  Environment::empty,     Output::pipe,        Seen::bytes,   exited_0},
	{"assorted_environment", {},                                  Environment::assorted,  Output::pipe,        Seen::bytes,   exited_0},
	{"stdout_closed",        {},                                  Environment::inherited, Output::closed,      Seen::nothing, exited_0},
#ifdef __linux__
	{"stdout_full",          {},                                  Environment::inherited, Output::full,        Seen::nothing, exited_0},
#endif
	{"stdout_broken_pipe",   {},                                  Environment::inherited, Output::broken_pipe, Seen::nothing, build::windows || build::wasi ? exited_0 : killed_by_sigpipe},
};
// clang-format on

void PrintTo(Condition const &c, std::ostream *os)
{
	*os << c.name << " (" << c.args.size() << " arguments; "
	    << (c.seen == Seen::bytes ? "its bytes" : "nothing")
	    << " seen; ends with status " << c.ending.exit_status << ", signal "
	    << c.ending.signal << ")";
}

using Case = std::tuple<Program, Condition>;

class Started : public testing::TestWithParam<Case>
{
};

TEST_P(Started, WritesExactlyItsBytes)
{
	auto const &[program, c] = GetParam();
	Outcome const outcome =
	        run_program(program.path, {c.args, c.environment, c.output});

	EXPECT_EQ(outcome.out, c.seen == Seen::bytes ? program.bytes() : "")
	        << "standard output differs";
	EXPECT_EQ(outcome.err, "") << "standard error differs";
	EXPECT_EQ(outcome.exit_status, c.ending.exit_status)
	        << "exit status differs";
	EXPECT_EQ(outcome.signal, c.ending.signal) << "ending signal differs";
}

INSTANTIATE_TEST_SUITE_P(Programs, Started,
                         testing::Combine(testing::ValuesIn(programs),
                                          testing::ValuesIn(conditions)),
                         Named());

} // namespace
