// SPDX-License-Identifier: ISC
// The built executables as a distribution would inspect them: which
// libraries they load, and the hardening that the build promises.

#include "programs.h"
#include "run.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <vector>

namespace
{

struct Elf {
	std::string skip_reason;
	std::string type; // EXEC or DYN
	std::vector<std::string> needed;
	std::map<std::string, std::string> segments; // type to flags: RW, R E
	bool bind_now = false;
	std::string x86_features; // from the property note: "IBT, SHSTK"
};

Elf inspect(char const *path)
{
	Elf elf;
#if !defined(__linux__)
	(void)path;
	elf.skip_reason = "ELF inspection is for Linux builds";
#elif !defined(ZQ_READELF)
	(void)path;
	elf.skip_reason = "readelf was not found when the build was set up";
#else
	Outcome const o = run(ZQ_READELF, {{"-h", "-l", "-d", "-n", "-W", path},
	                                   Environment::inherited,
	                                   Output::pipe});
	if (o.exit_status != 0) {
		elf.skip_reason = "readelf failed: " + o.err;
		return elf;
	}
	std::istringstream lines(o.out);
	std::string line;
	while (std::getline(lines, line)) {
		std::istringstream words(line);
		std::vector<std::string> w;
		for (std::string word; words >> word;)
			w.push_back(word);
		if (w.empty())
			continue;
		if (w[0] == "Type:" && w.size() > 1)
			elf.type = w[1];
		auto const feature = line.find("x86 feature: ");
		if (feature != std::string::npos)
			elf.x86_features = line.substr(feature + 13);
		if (line.find("(NEEDED)") != std::string::npos) {
			auto const open = line.find('[');
			elf.needed.push_back(line.substr(
			        open + 1, line.find(']') - open - 1));
		}
		if ((line.find("(FLAGS)") != std::string::npos &&
		     line.find("BIND_NOW") != std::string::npos) ||
		    (line.find("(FLAGS_1)") != std::string::npos &&
		     line.find(" NOW") != std::string::npos))
			elf.bind_now = true;
		// Program headers: type, five numbers, flags (which may hold
		// spaces), alignment.
		if (w.size() >= 8 && w[1].rfind("0x", 0) == 0 &&
		    w[0].find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_") ==
		            std::string::npos) {
			std::string flags = w[6];
			for (std::size_t i = 7; i + 1 < w.size(); ++i)
				flags += " " + w[i];
			elf.segments[w[0]] = flags;
		}
	}
#endif
	return elf;
}

class Built : public testing::TestWithParam<Program>
{
};

bool starts_with(std::string const &name, std::string const &prefix)
{
	return name.compare(0, prefix.size(), prefix) == 0;
}

// Whether `name` ends in ".so" and a version of digits and dots, found
// after `from`.
bool versioned_so(std::string const &name, std::size_t from)
{
	std::size_t const so = name.find(".so.", from);
	return so != std::string::npos && so + 4 < name.size() &&
	       name.find_first_not_of("0123456789.", so + 4) ==
	               std::string::npos;
}

// The platform's C library, glibc's or musl's, and its dynamic loader,
// which some platforms list too (glibc on aarch64 keeps the stack guard
// there).
bool is_c_library(std::string const &name)
{
	return name == "libc.so" ||
	       (starts_with(name, "libc.so.") && versioned_so(name, 0)) ||
	       (starts_with(name, "libc.musl-") && versioned_so(name, 10));
}

bool is_loader(std::string const &name)
{
	return (starts_with(name, "ld-linux") && versioned_so(name, 8)) ||
	       (starts_with(name, "ld-musl-") && versioned_so(name, 8));
}

TEST(LibraryNames, OnlyTheCLibraryAndItsLoaderPass)
{
	for (char const *name :
	     {"libc.so.6", "libc.so", "libc.musl-x86_64.so.1"})
		EXPECT_TRUE(is_c_library(name)) << name;
	for (char const *name :
	     {"ld-linux-x86-64.so.2", "ld-linux.so.2", "ld-linux-aarch64.so.1",
	      "ld-musl-x86_64.so.1"})
		EXPECT_TRUE(is_loader(name)) << name;
	for (char const *name :
	     {"libstdc++.so.6", "libm.so.6", "libgcc_s.so.1", "libcrypt.so.1",
	      "libc++.so.1", "libc.so.6.bak", "ld-linux.so"})
		EXPECT_FALSE(is_c_library(name) || is_loader(name)) << name;
}

TEST_P(Built, LoadsOnlyTheCLibrary)
{
#ifdef ZQ_PROMISED_SANITIZED
	GTEST_SKIP() << "a sanitized build loads the sanitizer runtimes";
#endif
	Elf const elf = inspect(GetParam().path);
	if (!elf.skip_reason.empty())
		GTEST_SKIP() << elf.skip_reason;
#ifdef ZQ_PROMISED_STATIC
	EXPECT_TRUE(elf.needed.empty());
	EXPECT_EQ(elf.segments.count("INTERP"), 0U);
#else
	EXPECT_EQ(std::count_if(elf.needed.begin(), elf.needed.end(),
	                        is_c_library),
	          1);
	for (auto const &name : elf.needed)
		EXPECT_TRUE(is_c_library(name) || is_loader(name)) << name;
#endif
}

TEST_P(Built, IsHardened)
{
#ifndef ZQ_PROMISED_HARDENED
	GTEST_SKIP() << "built with ZQ_HARDENING=OFF";
#endif
	Elf elf = inspect(GetParam().path);
	if (!elf.skip_reason.empty())
		GTEST_SKIP() << elf.skip_reason;
#ifdef ZQ_PROMISED_PIE
	EXPECT_EQ(elf.type, "DYN") << "not position-independent";
#endif
	EXPECT_EQ(elf.segments.count("GNU_RELRO"), 1U);
	// Without a dynamic section (static, not PIE) nothing is bound late.
	if (elf.segments.count("DYNAMIC") != 0) {
		EXPECT_TRUE(elf.bind_now) << "RELRO is only partial";
	}
	EXPECT_EQ(elf.segments["GNU_STACK"], "RW") << "stack may be executable";
}

// The linker keeps the control-flow property only where every object in
// the link has it, the toolchain's start files included: an empty program
// built the same way shows whether this toolchain can keep it at all.
TEST_P(Built, KeepsControlFlowProtection)
{
#if !defined(ZQ_PROMISED_CF_PROTECTION)
	GTEST_SKIP() << "built without -fcf-protection (not x86, or refused)";
#elif !defined(ZQ_EMPTY)
	GTEST_SKIP() << "the programs come from another build, whose "
	                "toolchain's start files this one cannot see";
#else
	Elf const empty = inspect(ZQ_EMPTY);
	if (!empty.skip_reason.empty())
		GTEST_SKIP() << empty.skip_reason;
	if (empty.x86_features.find("IBT") == std::string::npos ||
	    empty.x86_features.find("SHSTK") == std::string::npos)
		GTEST_SKIP()
		        << "this toolchain drops the IBT and SHSTK property "
		           "even from an empty program: its start files are "
		           "not marked";
	Elf const elf = inspect(GetParam().path);
	EXPECT_NE(elf.x86_features.find("IBT"), std::string::npos);
	EXPECT_NE(elf.x86_features.find("SHSTK"), std::string::npos);
#endif
}

INSTANTIATE_TEST_SUITE_P(Programs, Built, testing::ValuesIn(programs),
                         [](testing::TestParamInfo<Program> const &param) {
	                         return std::string(param.param.name);
                         });

} // namespace
