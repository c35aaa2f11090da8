// SPDX-License-Identifier: ISC
// The sign-mark routine, linked from the program's own object file and
// called in-process with descriptor 1 on a file.

#include "programs.h"
#include "run.h"

#include <climits>
#include <cstdio>
#include <gtest/gtest.h>
#include <stdio.h>
#include <string>
#include <unistd.h>

// The program's own routine, linked from its object: never static.
void zq_is_positive(int value); // NOLINT(misc-use-internal-linkage)

namespace
{

// Descriptor 1 goes to a fresh file for the life of the fixture; the
// runner's own output, buffered by stdio, is flushed on either side.
class Routine : public testing::Test
{
      protected:
	void SetUp() override
	{
		(void)std::fflush(stdout);
		saved_ = dup(1);
		file_ = scratch_file();
		ASSERT_GE(saved_, 0);
		ASSERT_NE(file_, nullptr);
		ASSERT_EQ(dup2(fileno(file_), 1), 1);
	}

	void TearDown() override
	{
		restore();
		if (file_ != nullptr)
			(void)std::fclose(file_);
	}

	// Everything written to descriptor 1 so far.
	std::string written()
	{
		restore();
		lseek(fileno(file_), 0, SEEK_SET);
		return read_all(fileno(file_));
	}

      private:
	void restore()
	{
		if (saved_ >= 0) {
			dup2(saved_, 1);
			close(saved_);
			saved_ = -1;
		}
	}

	int saved_ = -1;
	std::FILE *file_ = nullptr;
};

struct Mark {
	char const *name;
	int value;
	char const *mark;
};

// clang-format off
Mark const marks[] = {
	{"int_min",        INT_MIN,     "N"},
	{"int_min_plus_1", INT_MIN + 1, "N"},
	{"minus_5",        -5,          "N"},
	{"minus_1",        -1,          "N"},
	{"zero",           0,           "P"},
	{"plus_1",         1,           "P"},
	{"plus_73",        73,          "P"},
	{"int_max",        INT_MAX,     "P"},
};
// clang-format on

class Marks : public Routine, public testing::WithParamInterface<Mark>
{
};

TEST_P(Marks, WritesOneMarkAndNoLineEnd)
{
	zq_is_positive(GetParam().value);
	EXPECT_EQ(written(), GetParam().mark);
}

INSTANTIATE_TEST_SUITE_P(Values, Marks, testing::ValuesIn(marks), Named());

TEST_F(Routine, TwoCallsPutTheirMarksSideBySide)
{
	zq_is_positive(73);
	zq_is_positive(-5);
	zq_is_positive(0);
	EXPECT_EQ(written(), "PNP");
}

} // namespace
