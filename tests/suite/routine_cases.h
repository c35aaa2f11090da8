// SPDX-License-Identifier: ISC
// The sign-mark routine's cases: the values of one run, called in order,
// and the marks that they write together.  Read by the driver, which
// runs them on the target, and by the suite, which checks its report.
// Plain C++ with C headers alone: some targets have no C++ library.
#ifndef ZQ_TESTS_ROUTINE_CASES_H
#define ZQ_TESTS_ROUTINE_CASES_H

#include <limits.h>

struct RoutineCase {
	char const *name;
	int values[3];
	int count;
	char const *marks;
};

// clang-format off
inline constexpr RoutineCase routine_cases[] = {
	{"int_min",        {INT_MIN},      1, "N"},
	{"int_min_plus_1", {INT_MIN + 1},  1, "N"},
	{"minus_5",        {-5},           1, "N"},
	{"minus_1",        {-1},           1, "N"},
	{"zero",           {0},            1, "P"},
	{"plus_1",         {1},            1, "P"},
	{"plus_73",        {73},           1, "P"},
	{"int_max",        {INT_MAX},      1, "P"},
	{"side_by_side",   {73, -5, 0},    3, "PNP"},
};
// clang-format on

#endif
