// SPDX-License-Identifier: ISC
// The runner holds the tests of every kind of build.  Which of them apply
// to the build it tests is decided at configuration (tests/CMakeLists.txt,
// zq_suite_groups), which registers those alone with ctest and describes
// them as a filter: run alone, with no filter of its own, the runner runs
// those; a filter given is taken as it is.
#include "build.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>

namespace
{
bool filter_given(int argc, char **argv)
{
	for (int i = 1; i < argc; ++i)
		if (std::strncmp(argv[i], "--gtest_filter", 14) == 0)
			return true;
	return std::getenv("GTEST_FILTER") != nullptr;
}
} // namespace

int main(int argc, char **argv)
{
	bool const given = filter_given(argc, argv);
	testing::InitGoogleTest(&argc, argv);
	if (!given)
		GTEST_FLAG_SET(filter, build::applicable_tests);
	return RUN_ALL_TESTS();
}
