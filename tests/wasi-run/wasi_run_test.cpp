// SPDX-License-Identifier: ISC
// The project's WASI runner (wasi-run.mjs, or wasi-run-shim.mjs), held to
// what the suite takes from it, on modules that end or call WASI as the
// programs never do (tests/wasi-run): the status passed on, a trap never
// taken for success, every call recorded as the module saw it, and the
// arguments and the environment passed on.  Built for WASI builds alone.

#include "build.h"
#include "programs.h"
#include "run.h"
#include "wasi_trace.h"

#include <algorithm>
#include <cstddef>
#include <gtest/gtest.h>
#include <iterator>
#include <ostream>
#include <string>
#include <vector>

extern char **environ; // NOLINT(readability-redundant-declaration)

namespace
{

TEST(Runner, PassesTheStatusOn)
{
	Traced const t = traced(build::runner_exit_3,
	                        {{}, Environment::inherited, Output::pipe});
	EXPECT_EQ(t.outcome.exit_status, 3);
	EXPECT_TRUE(parsed_as(t.calls, {"proc_exit(3)"}));
}

TEST(Runner, FailsOnATrapAndSaysSo)
{
	Outcome const o = run_program(
	        build::runner_trap, {{}, Environment::inherited, Output::pipe});
	EXPECT_NE(o.exit_status, 0);
	EXPECT_NE(o.err, "");
}

// The module writes its own account of its calls, arguments and results
// as it passed and got them, and then writes that on descriptor 1: every
// call, any function and descriptor, is recorded as it was made.
TEST(Runner, RecordsEachCallAsTheModuleMadeIt)
{
	Traced const t = traced(build::runner_calls,
	                        {{}, Environment::inherited, Output::pipe});
	ASSERT_EQ(t.outcome.exit_status, 0);
	EXPECT_EQ(t.outcome.err, "2\n") << "descriptor 2 differs";
	std::vector<std::string> expected = listing_of(t.outcome.out).lines;
	ASSERT_EQ(expected.size(), 3U) << t.outcome.out;
	ASSERT_EQ(t.calls.error, "");
	std::vector<std::string> calls = t.calls.names;
	calls.back() = unread_as_blanks(calls.back());
	expected.push_back("fd_write(1, [\"" + hex_escaped(t.outcome.out) +
	                   "\"], 1, _) = _");
	EXPECT_EQ(calls, expected);
}

struct Failing {
	char const *name;
	Output output;
	char const *errno_name;
};

void PrintTo(Failing const &failing, std::ostream *os)
{
	*os << failing.name << " (the module must see "
	    << testing::PrintToString(failing.errno_name) << ")";
}

class Written : public testing::TestWithParam<Failing>
{
};

// A write that the system fails comes back to the module as its errno,
// and the runner goes on: the module writes the name on descriptor 2.
TEST_P(Written, ComesBackAsTheSystemsErrno)
{
	Failing const &failing = GetParam();
	Outcome const o =
	        run_program(build::runner_write_errno,
	                    {{}, Environment::inherited, failing.output});
	EXPECT_EQ(o.exit_status, 0);
	EXPECT_EQ(o.err, failing.errno_name);
}

// clang-format off
Failing const failing[] = {
	{"pipe",        Output::pipe,        "SUCCESS\n"},
	{"full",        Output::full,        "NOSPC\n"},
	{"broken_pipe", Output::broken_pipe, "PIPE\n"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Runner, Written, testing::ValuesIn(failing), Named());

struct Given {
	char const *name;
	std::vector<std::string> args;
	Environment environment;
};

void PrintTo(Given const &given, std::ostream *os)
{
	*os << given.name << " (" << testing::PrintToString(given.args) << ")";
}

class Passed : public testing::TestWithParam<Given>
{
};

// The module's path, its arguments and its environment, as the runner was
// given them; the trace's own setting is the runner's alone.
TEST_P(Passed, ArgumentsAndEnvironment)
{
	Given const &given = GetParam();
	Traced const t = traced(build::runner_arguments,
	                        {given.args, given.environment, Output::pipe});
	ASSERT_EQ(t.outcome.exit_status, 0);
	std::vector<std::string> args{std::string("arg ") +
	                              build::runner_arguments};
	for (auto const &arg : given.args)
		args.push_back("arg " + arg);
	std::vector<std::string> variables;
	if (given.environment == Environment::inherited) {
		ASSERT_EQ(t.calls.error, "") << "the setting was not seen";
		for (char **e = environ; *e != nullptr; ++e)
			variables.push_back(std::string("env ") + *e);
	}

	std::vector<std::string> seen_args;
	std::vector<std::string> seen_variables;
	std::string const &out = t.outcome.out;
	for (std::size_t at = 0, end; at < out.size(); at = end + 1) {
		end = std::min(out.find('\0', at), out.size());
		std::string const item = out.substr(at, end - at);
		(starts_with(item, "env ") ? seen_variables : seen_args)
		        .push_back(item);
	}
	EXPECT_EQ(seen_args, args);
	// In no particular order: the runner holds them as an object.
	std::sort(variables.begin(), variables.end());
	std::sort(seen_variables.begin(), seen_variables.end());
	std::vector<std::string> lost;
	std::vector<std::string> added;
	std::set_difference(variables.begin(), variables.end(),
	                    seen_variables.begin(), seen_variables.end(),
	                    std::back_inserter(lost));
	std::set_difference(seen_variables.begin(), seen_variables.end(),
	                    variables.begin(), variables.end(),
	                    std::back_inserter(added));
	EXPECT_EQ(lost, std::vector<std::string>{}) << "not passed on";
	EXPECT_EQ(added, std::vector<std::string>{}) << "not given";
}

// clang-format off
Given const given[] = {
	{"inherited", {"one", "two words", "", "-", "ZQ_WASI_TRACE=x"}, Environment::inherited},
	{"none",      {},                                               Environment::empty},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Runner, Passed, testing::ValuesIn(given), Named());

} // namespace
