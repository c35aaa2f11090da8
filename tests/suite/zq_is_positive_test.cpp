// SPDX-License-Identifier: ISC
// The sign-mark routine, from the program's own object, run on the
// target by the driver (routine_driver.cpp), whose report is checked
// here case by case.

#include "build.h"
#include "programs.h"
#include "routine_cases.h"
#include "run.h"

#include <cstddef>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <string>

namespace
{

// What the driver wrote for each case, by name; where its report is not
// one well-formed line for each of one or more cases, `error` says why.
struct Report {
	std::string error;
	std::map<std::string, std::string> marks;
};

Report report_of(std::string const &text)
{
	Report report;
	for (std::size_t at = 0; at < text.size() && report.error.empty();) {
		std::size_t const end = text.find('\n', at);
		std::string const line = text.substr(at, end - at);
		std::size_t const open = line.find(" [");
		if (end == std::string::npos || open == 0 ||
		    open == std::string::npos ||
		    line.find_first_of("[]", open + 2) != line.size() - 1 ||
		    line.back() != ']')
			report.error = "not a case's report: " + line;
		else if (!report.marks
		                  .emplace(line.substr(0, open),
		                           line.substr(open + 2,
		                                       line.size() - open - 3))
		                  .second)
			report.error = "a case reported twice: " + line;
		at = end + 1;
	}
	if (report.error.empty() && report.marks.empty())
		report.error = "the driver reported no case";
	if (!report.error.empty())
		report.marks.clear();
	return report;
}

TEST(RoutineReport, ReadsEachCaseAndFailsOnTheMalformed)
{
	// clang-format off
	struct {
		char const *name;
		char const *text;
		std::map<std::string, std::string> marks; // empty: an error
	} const cases[] = {
		{"two_cases",        "zero [P]\nboth [PN]\n",   {{"zero", "P"}, {"both", "PN"}}},
		{"nothing_written",  "zero []\n",               {{"zero", ""}}},
		{"empty",            "",                        {}},
		{"no_line_end",      "zero [P]",                {}},
		{"no_bracket",       "zero P\n",                {}},
		{"unclosed",         "zero [P\nplus_1 [P]\n",   {}},
		{"no_name",          " [P]\n",                  {}},
		{"reported_twice",   "zero [P]\nzero [P]\n",    {}},
		{"text_after",       "zero [P]\nstray",         {}},
	};
	// clang-format on
	for (auto const &c : cases) {
		Report const report = report_of(c.text);
		EXPECT_EQ(report.marks, c.marks) << c.name;
		EXPECT_EQ(report.error.empty(), !c.marks.empty())
		        << c.name << ": " << report.error;
	}
}

// The driver's run, once for every case.
Outcome const &driver_run()
{
	static Outcome const outcome =
	        run_program(build::routine_driver,
	                    {{}, Environment::inherited, Output::pipe});
	return outcome;
}

TEST(RoutineDriver, ReportsEveryCaseAndNothingElse)
{
	Outcome const &outcome = driver_run();
	EXPECT_EQ(outcome.exit_status, 0);
	EXPECT_EQ(outcome.err, "");
	Report const report = report_of(outcome.out);
	ASSERT_EQ(report.error, "");
	EXPECT_EQ(report.marks.size(), std::size(routine_cases));
}

class Marks : public testing::TestWithParam<RoutineCase>
{
};

} // namespace

// A failing case says its calls and the marks that they must write.  In
// the global namespace, RoutineCase's own, where gtest's printer finds it.
// NOLINTNEXTLINE(misc-use-anonymous-namespace)
static void PrintTo(RoutineCase const &c, std::ostream *os)
{
	*os << c.name << ":";
	for (int i = 0; i < c.count; ++i)
		*os << " zq_is_positive(" << c.values[i] << ")";
	*os << " writes \"" << c.marks << '"';
}

namespace
{

TEST_P(Marks, WritesItsMarksAndNoLineEnd)
{
	Report const report = report_of(driver_run().out);
	ASSERT_EQ(report.error, "");
	auto const found = report.marks.find(GetParam().name);
	ASSERT_NE(found, report.marks.end()) << "not reported";
	EXPECT_EQ(found->second, GetParam().marks);
}

INSTANTIATE_TEST_SUITE_P(Values, Marks, testing::ValuesIn(routine_cases),
                         Named());

} // namespace
