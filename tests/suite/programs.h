// SPDX-License-Identifier: ISC
#ifndef ZQ_TESTS_PROGRAMS_H
#define ZQ_TESTS_PROGRAMS_H

#include "build.h"
#include "run.h"

#include <cctype>
#include <gtest/gtest.h>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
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

// Whether `name` is one of `names` (nullptr-terminated, as build.h gives
// them).
inline bool is_named(std::string const &name, char const *const *names)
{
	for (; *names != nullptr; ++names)
		if (name == *names)
			return true;
	return false;
}

// `text` in lower case, as Windows names DLLs in any case.
inline std::string lower(std::string text)
{
	for (auto &c : text)
		c = static_cast<char>(
		        std::tolower(static_cast<unsigned char>(c)));
	return text;
}

// Bytes as a tracer shows them: each as a \x escape of two hex digits.
inline std::string hex_escaped(std::string const &bytes)
{
	static char const digits[] = "0123456789abcdef";
	std::string shown;
	for (char const c : bytes) {
		auto const byte = static_cast<unsigned char>(c);
		shown += "\\x";
		shown += digits[byte >> 4];
		shown += digits[byte & 15];
	}
	return shown;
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

Program const programs[] = {
        {"sign_marks", build::sign_marks, build::sign_marks_object,
         from_hex(build::sign_marks_writes), true},
        {"greeting", build::greeting, build::greeting_object,
         from_hex(build::greeting_writes), false},
};

// One item for each write call of `program`, made from its bytes.
template <class Item> auto per_write(Program const &program, Item item)
{
	std::vector<decltype(item(std::string()))> items;
	items.reserve(program.writes.size());
	for (auto const &bytes : program.writes)
		items.push_back(item(bytes));
	return items;
}

// Every row of a table of cases has a name column; a case of two tables
// is named by both.
template <class Row> std::string name_of(Row const &row)
{
	return row.name;
}

template <class A, class B> std::string name_of(std::tuple<A, B> const &row)
{
	return name_of(std::get<0>(row)) + "_" + name_of(std::get<1>(row));
}

inline void PrintTo(Program const &program, std::ostream *os)
{
	*os << program.name;
}

// Whether a parse of a tool's output read `expected`, or failed where
// `expected` is empty: a parser that reads nothing must say so.
inline testing::AssertionResult
parsed_as(Names const &parsed, std::vector<std::string> const &expected)
{
	if (expected.empty() && parsed.error.empty())
		return testing::AssertionFailure()
		       << "read without an error: "
		       << testing::PrintToString(parsed.names);
	if (!expected.empty() && !parsed.error.empty())
		return testing::AssertionFailure() << parsed.error;
	if (parsed.names != expected && !expected.empty())
		return testing::AssertionFailure()
		       << "read " << testing::PrintToString(parsed.names);
	return testing::AssertionSuccess();
}

// Names each instance of a parameterized test after its row.
struct Named {
	template <class Row>
	std::string operator()(testing::TestParamInfo<Row> const &info) const
	{
		return name_of(info.param);
	}
};

// The tests of every write call: each program, on each output where a
// failed write shows (every_write_case()).
class EachWrite : public testing::TestWithParam<std::tuple<Program, Stream>>
{
};

inline auto every_write_case()
{
	return testing::Combine(testing::ValuesIn(programs),
	                        testing::ValuesIn(write_outcomes));
}

#endif
