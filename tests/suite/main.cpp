// SPDX-License-Identifier: ISC
// The runner holds the tests of every kind of build, and lists and runs
// only those of the files that apply to the build it tests, so that ctest
// registers none that cannot run there.
#include "build.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <iterator>
#include <string>

namespace
{
bool has_name(char const *path, char const *name)
{
	char const *const slash = std::strrchr(path, '/');
	return std::strcmp(slash == nullptr ? path : slash + 1, name) == 0;
}

// Whether the test, or the file it comes from, does not apply to the
// build.
bool left_out(testing::TestInfo const &test)
{
	// Only CI's presets judge the witness table (ZQ_KNOWN_TOOLCHAIN).
	if (!build::known_toolchain &&
	    std::strcmp(test.test_suite_name(), "Witnesses") == 0 &&
	    std::strcmp(test.name(), "SayWhatTheTableSays") == 0)
		return true;
	struct Applies {
		char const *file;
		bool applies;
	};
	Applies const files[] = {
	        {"elf_test.cpp", build::elf},
	        {"syscall_test.cpp", *build::strace != '\0'},
	        {"windows_test.cpp", build::windows},
	        {"wasm_test.cpp", build::wasi},
	        {"wasi_run_test.cpp", build::wasi},
	        {"lane_test.cpp", *build::lane != '\0'},
	};
	return std::any_of(std::begin(files), std::end(files),
	                   [&test](Applies const &file) {
		                   return !file.applies &&
		                          has_name(test.file(), file.file);
	                   });
}
} // namespace

// Whether the filter asked for names tests one by one, as ctest runs
// each test: none of those is left out, since none was listed.
bool names_tests(std::string const &filter)
{
	return !filter.empty() &&
	       filter.find_first_of("*?-") == std::string::npos;
}

int main(int argc, char **argv)
{
	testing::InitGoogleTest(&argc, argv);
	if (names_tests(GTEST_FLAG_GET(filter)))
		return RUN_ALL_TESTS();
	std::string filter;
	testing::UnitTest const &unit = *testing::UnitTest::GetInstance();
	for (int s = 0; s < unit.total_test_suite_count(); ++s) {
		testing::TestSuite const &suite = *unit.GetTestSuite(s);
		for (int t = 0; t < suite.total_test_count(); ++t) {
			testing::TestInfo const &test = *suite.GetTestInfo(t);
			if (left_out(test))
				filter += std::string(":") + suite.name() +
				          "." + test.name();
		}
	}
	if (!filter.empty()) {
		std::string const asked = GTEST_FLAG_GET(filter);
		filter.erase(0, 1);
		char const *const joint =
		        asked.find('-') == std::string::npos ? "-" : ":";
		GTEST_FLAG_SET(filter, asked + joint + filter);
	}
	return RUN_ALL_TESTS();
}
