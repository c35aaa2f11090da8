// SPDX-License-Identifier: ISC
#ifndef ZQ_TESTS_PROGRAMS_H
#define ZQ_TESTS_PROGRAMS_H

#include <ostream>
#include <string>

// A built program, its own object file, the exact bytes one run of it
// writes, and whether its code has a frame that the stack protector
// guards (a local whose address is taken).
struct Program {
	char const *name;
	char const *path;
	char const *object;
	std::string bytes;
	bool guarded_frame;
};

inline void PrintTo(Program const &program, std::ostream *os)
{
	*os << program.name;
}

Program const sign_marks{"sign_marks",
                         ZQ_SIGN_MARKS,
                         ZQ_SIGN_MARKS_OBJECT,
                         {"\x50\x4e\x0a", 3},
                         true};
Program const greeting{"greeting",
                       ZQ_GREETING,
                       ZQ_GREETING_OBJECT,
                       {"Hello 73\x0a", 9},
                       false};

Program const programs[] = {sign_marks, greeting};

#endif
