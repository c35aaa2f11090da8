// SPDX-License-Identifier: ISC
#ifndef ZQ_TESTS_PROGRAMS_H
#define ZQ_TESTS_PROGRAMS_H

#include <ostream>
#include <string>

// A built program and the exact bytes one run of it writes.
struct Program {
	char const *name;
	char const *path;
	std::string bytes;
};

inline void PrintTo(Program const &program, std::ostream *os)
{
	*os << program.name;
}

Program const sign_marks{"sign_marks", ZQ_SIGN_MARKS, {"\x50\x4e\x0a", 3}};
Program const greeting{"greeting", ZQ_GREETING, {"Hello 73\x0a", 9}};

Program const programs[] = {sign_marks, greeting};

#endif
