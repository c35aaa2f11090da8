// SPDX-License-Identifier: ISC
#ifndef ZQ_TESTS_PROGRAMS_H
#define ZQ_TESTS_PROGRAMS_H

#include <ostream>
#include <sstream>
#include <string>
#include <vector>

// The bytes of each write call, from fields of hex separated by spaces, as
// tests/expected-output gives them.
inline std::vector<std::string> from_hex(char const *fields)
{
	std::vector<std::string> writes;
	std::istringstream words(fields);
	for (std::string hex; words >> hex;) {
		std::string bytes;
		for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
			bytes += static_cast<char>(
			        std::stoi(hex.substr(i, 2), nullptr, 16));
		writes.push_back(bytes);
	}
	return writes;
}

// A built program, its own object file, the bytes of each write call it
// makes in one run, and whether its code has a frame that the stack
// protector guards (a local whose address is taken).
struct Program {
	char const *name;
	char const *path;
	char const *object;
	std::vector<std::string> writes;
	bool guarded_frame;

	// Everything one run writes.
	std::string bytes() const
	{
		std::string all;
		for (auto const &bytes : writes)
			all += bytes;
		return all;
	}
};

inline void PrintTo(Program const &program, std::ostream *os)
{
	*os << program.name;
}

Program const sign_marks{"sign_marks", ZQ_SIGN_MARKS, ZQ_SIGN_MARKS_OBJECT,
                         from_hex(ZQ_SIGN_MARKS_WRITES), true};
Program const greeting{"greeting", ZQ_GREETING, ZQ_GREETING_OBJECT,
                       from_hex(ZQ_GREETING_WRITES), false};

Program const programs[] = {sign_marks, greeting};

#endif
