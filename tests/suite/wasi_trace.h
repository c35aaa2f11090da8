// SPDX-License-Identifier: ISC
#ifndef ZQ_TESTS_WASI_TRACE_H
#define ZQ_TESTS_WASI_TRACE_H

#include "programs.h"
#include "run.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <sstream>
#include <stdlib.h>
#include <string>

// The calls that the WASI runner recorded, a line each, "name(args) =
// result"; proc_exit, which does not return, has no result.
inline Names wasi_calls(std::string const &trace)
{
	Names parsed;
	std::istringstream lines(trace);
	for (std::string line; std::getline(lines, line);) {
		std::size_t const result = line.rfind(") = ");
		std::string const call = line.substr(
		        0, result == std::string::npos ? result : result + 1);
		std::size_t const open = call.find('(');
		bool const exit = starts_with(call, "proc_exit(");
		if (open == 0 || open == std::string::npos ||
		    call.back() != ')' ||
		    (result == std::string::npos) != exit ||
		    (!exit && line.size() == result + 4)) {
			parsed.error = "not a recorded call: " + line;
			return parsed;
		}
		parsed.names.push_back(line);
	}
	if (parsed.names.empty())
		parsed.error = "the runner recorded no call";
	return parsed;
}

// A recorded fd_write with the address where it stores its count, and its
// result, as "_": what a caller that reads neither cannot show.
inline std::string unread_as_blanks(std::string const &call)
{
	std::size_t const count = call.rfind(", ");
	if (!starts_with(call, "fd_write(") || count == std::string::npos)
		return call;
	return call.substr(0, count) + ", _) = _";
}

struct Traced {
	Outcome outcome;
	Names calls;
};

// Starts the built module `path` as run_program() does, with the runner's
// trace in a file of the running test's own: ctest -j runs tests at once.
inline Traced traced(char const *path, Start const &start)
{
	testing::TestInfo const *test =
	        testing::UnitTest::GetInstance()->current_test_info();
	std::string name = std::string("zq-wasi-") + test->test_suite_name() +
	                   "." + test->name();
	std::replace(name.begin(), name.end(), '/', '-');
	std::string const log = scratch_path(name.c_str());
	(void)std::remove(log.c_str());
	setenv("ZQ_WASI_TRACE", log.c_str(), 1);
	Traced t{run_program(path, start), {}};
	unsetenv("ZQ_WASI_TRACE");
	std::ifstream file(log);
	if (!file.is_open()) {
		t.calls.error = "no trace at " + log;
		return t;
	}
	t.calls = wasi_calls(std::string(std::istreambuf_iterator<char>(file),
	                                 std::istreambuf_iterator<char>()));
	(void)std::remove(log.c_str());
	return t;
}

#endif
