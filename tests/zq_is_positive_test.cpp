// SPDX-License-Identifier: ISC
// The sign-mark routine, linked from the program's own object file and
// called in-process with descriptor 1 on a file.

#include "run.h"

#include <climits>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <string>
#include <unistd.h>

void zq_is_positive(int value);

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
		file_ = std::tmpfile();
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
	int value;
	char const *mark;
};

void PrintTo(Mark const &mark, std::ostream *os)
{
	*os << mark.value;
}

Mark const marks[] = {
        {INT_MIN, "N"}, {INT_MIN + 1, "N"}, {-5, "N"}, {-1, "N"},
        {0, "P"},       {1, "P"},           {73, "P"}, {INT_MAX, "P"},
};

class Marks : public Routine, public testing::WithParamInterface<Mark>
{
};

TEST_P(Marks, WritesOneMarkAndNoLineEnd)
{
	zq_is_positive(GetParam().value);
	EXPECT_EQ(written(), GetParam().mark);
}

INSTANTIATE_TEST_SUITE_P(Values, Marks, testing::ValuesIn(marks),
                         [](testing::TestParamInfo<Mark> const &param) {
	                         int const v = param.param.value;
	                         unsigned const magnitude =
	                                 v < 0 ? 0U - static_cast<unsigned>(v)
	                                       : static_cast<unsigned>(v);
	                         if (v == 0)
		                         return std::string("zero");
	                         return (v < 0 ? "minus_" : "plus_") +
	                                std::to_string(magnitude);
                         });

TEST_F(Routine, TwoCallsPutTheirMarksSideBySide)
{
	zq_is_positive(73);
	zq_is_positive(-5);
	zq_is_positive(0);
	EXPECT_EQ(written(), "PNP");
}

} // namespace
