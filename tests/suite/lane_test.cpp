// SPDX-License-Identifier: ISC
// Each of CI's lanes is what its name says, whatever its preset asks
// for: the lane's name (ZQ_LANE, which the presets set to their own name)
// is held to this file's table of what each name means, and to the names
// that dpkg-architecture gives the machine that the build declares (the
// programs' headers are held to that machine in object_test.cpp).  A
// preset that named another target, compiler or runner would build and
// test it consistently, and only this would fail.
#include "build.h"
#include "header.h"
#include "programs.h"
#include "run.h"

#include <gtest/gtest.h>
#include <string>

namespace
{

// What a lane's name means that no tool can say: the machine, by its
// Debian or GNU name or a triple ("" the host's), the compiler and the
// link.  A lane not in the table is named for a Linux architecture, by
// Debian's name for it or its GNU processor's (dpkg-architecture's),
// built by GCC and linked dynamically; clang-ARCH is that, built by
// clang, and user-ARCH that, built with a user's own toolchain file,
// tests/toolchains/ARCH.cmake.
struct Lane {
	char const *name;
	char const *machine;
	char const *compiler; // CMAKE_CXX_COMPILER_ID
	char const *runner;   // the WASI runner's file
	char const *link;     // ELF's: "static", with no loader, or "dynamic"
	unsigned pe_linker;   // a PE's major linker version: GNU ld 2, lld 14
	bool users_file = false; // built with tests/toolchains/MACHINE.cmake
};

// clang-format off
Lane const lanes[] = {
	{"lint",          "",                       "GNU",   "",                  "dynamic", 0},
	{"clang",         "",                       "Clang", "",                  "dynamic", 0},
	{"sanitize",      "",                       "GNU",   "",                  "dynamic", 0},
	{"static",        "",                       "GNU",   "",                  "static",  0},
	{"runner",        "",                       "GNU",   "",                  "dynamic", 0},
	{"no-gtest",      "",                       "GNU",   "",                  "dynamic", 0},
	{"musl-dynamic",  "musl-linux-amd64",       "GNU",   "",                  "dynamic", 0},
	{"musl-static",   "musl-linux-amd64",       "GNU",   "",                  "static",  0},
	{"windows",       "x86_64-w64-mingw32",     "GNU",   "",                  "",        2},
	{"windows-msys",  "x86_64-w64-mingw32",     "GNU",   "",                  "",        2},
	{"windows-clang", "x86_64-w64-mingw32",     "Clang", "",                  "",        14},
	{"windows-ucrt",  "x86_64-w64-mingw32ucrt", "GNU",   "",                  "",        2},
	{"wasi",          "wasm32-wasi",            "Clang", "wasi-run.mjs",      "",        0},
	{"wasi-shim",     "wasm32-wasi",            "Clang", "wasi-run-shim.mjs", "",        0},
};
// clang-format on

// The lane of that name: the table's row, else an architecture's.
Lane lane_named(char const *name)
{
	for (auto const &lane : lanes)
		if (std::string(name) == lane.name)
			return lane;
	std::string const clang = "clang-";
	std::string const user = "user-";
	Lane lane{name, name, "GNU", "", "dynamic", 0};
	if (starts_with(name, clang)) {
		lane.machine = name + clang.size();
		lane.compiler = "Clang";
	} else if (starts_with(name, user)) {
		lane.machine = name + user.size();
		lane.users_file = true;
	}
	return lane;
}

// The file name at the end of a path.
std::string file_name(std::string const &path)
{
	return path.substr(path.rfind('/') + 1);
}

// The machine that the name spells is the one that the build declares,
// by Debian's name or GNU's (dpkg-architecture's), or its own triple.
TEST(Lane, DeclaresWhatItsNameSays)
{
	std::string const name = build::lane;
	Lane const lane = lane_named(build::lane);
	std::string machine = lane.machine;
	// A lane of the host's declares the machine that builds it.
	if (machine.empty()) {
		Listing const host = list(build::dpkg_architecture,
		                          {"-qDEB_BUILD_GNU_TYPE"});
		ASSERT_EQ(host.error, "");
		ASSERT_EQ(host.lines.size(), 1U);
		machine = host.lines[0];
	}
	EXPECT_TRUE(machine == build::declared_debian ||
	            machine == build::declared_cpu ||
	            machine == build::declared_target)
	        << "lane " << name << " names " << machine
	        << ", but the build declares " << build::declared_target
	        << " (Debian's " << build::declared_debian << ", GNU's "
	        << build::declared_cpu << ")";
	std::string const toolchain_file = build::toolchain_file;
	if (lane.users_file) {
		// A user's file spells the processor as its writer likes.
		EXPECT_TRUE(toolchain_file == std::string(build::source_dir) +
		                                      "/tests/toolchains/" +
		                                      machine + ".cmake")
		        << "lane " << name << " is built with "
		        << toolchain_file
		        << ", not the user's file tests/toolchains/" << machine
		        << ".cmake";
	} else {
		// The tree's own files name the processor as GNU does, or as
		// the triple's first word where dpkg knows no such machine.
		std::string processor = build::declared_cpu;
		std::string const target = build::declared_target;
		if (processor.empty())
			processor = target.substr(0, target.find('-'));
		EXPECT_EQ(std::string(build::system_processor), processor)
		        << "lane " << name << ", built with " << toolchain_file;
	}
	// Built.ComesFromTheDeclaredCompiler holds the objects' own marks
	// to this.
	EXPECT_EQ(std::string(build::compiler_id), lane.compiler);
	std::string runner;
	for (char const *const *word = build::emulator_command; *word; ++word)
		if (file_name(*word).find(".mjs") != std::string::npos)
			runner = file_name(*word);
	EXPECT_EQ(runner, lane.runner);
}

class LaneBuilt : public testing::TestWithParam<Program>
{
};

// The loader, the float ABI and the machine are the toolchain's
// (Built.IsForTheToolchainsMachine), whose own program is linked as the
// preset asks: whether an ELF program has a loader at all is the lane's,
// as is the linker of a PE.
TEST_P(LaneBuilt, IsLinkedAsItsNameSays)
{
	Lane const lane = lane_named(build::lane);
	Header const header = header_of(GetParam().path);
	ASSERT_EQ(header.error, "");
	std::string link;
	if (header.format == std::string("ELF"))
		link = header.loader.empty() ? "static" : "dynamic";
	EXPECT_EQ(link, lane.link)
	        << "lane " << build::lane << ", " << header.format
	        << " loader '" << header.loader << "'";
	if (header.format == std::string("PE") || lane.pe_linker != 0) {
		EXPECT_EQ(header.linker, lane.pe_linker)
		        << header.format << " major linker version";
	}
}

INSTANTIATE_TEST_SUITE_P(Programs, LaneBuilt, testing::ValuesIn(programs),
                         Named());

// The header reader on a program known to be linked dynamically: the
// runner itself, on the host.
TEST(LaneHeader, ReadsTheRunnersOwnLoader)
{
	Header const header = header_of("/proc/self/exe");
	EXPECT_EQ(std::string(header.format), "ELF");
	EXPECT_NE(header.loader, "");
	EXPECT_EQ(header.loader.find('\0'), std::string::npos);
}

} // namespace
