// SPDX-License-Identifier: ISC
// The values of build.h, read from the description of the tested build
// that ZQ_BUILD_DESCRIPTION names: NAME=VALUE lines, words as a CMake
// list.  They are read as the runner starts, before any test is made, so
// that one runner serves every build; a value missing, or a file that
// cannot be read, stops the runner there.
#include "build.h"

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace
{
[[noreturn]] void fail(std::string const &why)
{
	(void)std::fprintf(stderr, "zq_tests: %s\n", why.c_str());
	std::exit(2);
}

std::map<std::string, std::string> const &values()
{
	static std::map<std::string, std::string> const read = [] {
		char const *const path = std::getenv("ZQ_BUILD_DESCRIPTION");
		if (path == nullptr || *path == '\0')
			fail("ZQ_BUILD_DESCRIPTION names no build description: "
			     "run the suite through ctest");
		std::ifstream in(path);
		if (!in)
			fail(std::string("cannot read ") + path);
		std::map<std::string, std::string> lines;
		std::string line;
		while (std::getline(in, line)) {
			std::string::size_type const equals = line.find('=');
			if (equals == std::string::npos || equals == 0)
				fail(std::string(path) +
				     ": not NAME=VALUE: " + line);
			lines[line.substr(0, equals)] = line.substr(equals + 1);
		}
		if (lines.empty())
			fail(std::string(path) + " describes nothing");
		return lines;
	}();
	return read;
}

std::string const &value(char const *name)
{
	auto const found = values().find(name);
	if (found == values().end())
		fail(std::string("the build description has no ") + name);
	return found->second;
}
} // namespace

namespace build
{
char const *text(char const *name)
{
	return value(name).c_str();
}

bool flag(char const *name)
{
	std::string const &v = value(name);
	if (v != "0" && v != "1")
		fail(std::string(name) + " is no flag: " + v);
	return v == "1";
}

int number(char const *name)
{
	std::string const &v = value(name);
	char *end = nullptr;
	long const n = std::strtol(v.c_str(), &end, 10);
	if (v.empty() || *end != '\0')
		fail(std::string(name) + " is no whole number: " + v);
	return static_cast<int>(n);
}

// Each list lives as long as the runner: build.h's constants point into it.
char const *const *words(char const *name)
{
	static std::deque<std::vector<std::string>> lists;
	static std::deque<std::vector<char const *>> arrays;
	std::string const &v = value(name);
	std::vector<std::string> &list = lists.emplace_back();
	std::string::size_type start = 0;
	while (!v.empty()) {
		std::string::size_type const end = v.find(';', start);
		list.push_back(v.substr(start, end - start));
		if (end == std::string::npos)
			break;
		start = end + 1;
	}
	std::vector<char const *> &array = arrays.emplace_back();
	for (std::string const &word : list)
		array.push_back(word.c_str());
	array.push_back(nullptr);
	return array.data();
}
} // namespace build
