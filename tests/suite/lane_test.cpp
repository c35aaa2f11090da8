// SPDX-License-Identifier: ISC
// Each of CI's lanes is what its name says, whatever its preset asks
// for: the lane's name (ZQ_LANE, which the presets set to their own name)
// is held to this file's table of what each name means, and the table to
// what the build made, read from the programs' own headers.  A preset
// that named another target, compiler, link or runner would build and
// test it consistently, and only this would fail.
#include "build.h"
#include "header.h"
#include "programs.h"

#include <gtest/gtest.h>
#include <ios>
#include <string>

namespace
{

struct Lane {
	char const *name;
	char const *target;    // the machine it declares; "" the host's
	char const *processor; // CMAKE_SYSTEM_PROCESSOR
	char const *compiler;  // CMAKE_CXX_COMPILER_ID
	char const *loader;    // an ELF program's interpreter; "" none
	unsigned
	        arm_float; // ARM's float ABI in e_flags: soft 0x200, hard 0x400
	unsigned pe_linker; // a PE's major linker version: GNU ld 2, lld 14
	char const *runner; // the WASI runner's file
};

// clang-format off
Lane const lanes[] = {
	{"lint",          "",                        "x86_64",      "GNU",   "/lib64/ld-linux-x86-64.so.2", 0, 0, ""},
	{"clang",         "",                        "x86_64",      "Clang", "/lib64/ld-linux-x86-64.so.2", 0, 0, ""},
	{"sanitize",      "",                        "x86_64",      "GNU",   "/lib64/ld-linux-x86-64.so.2", 0, 0, ""},
	{"static",        "",                        "x86_64",      "GNU",   "",                            0, 0, ""},
	{"runner",        "",                        "x86_64",      "GNU",   "/lib64/ld-linux-x86-64.so.2", 0, 0, ""},
	{"no-gtest",      "",                        "x86_64",      "GNU",   "/lib64/ld-linux-x86-64.so.2", 0, 0, ""},
	{"i686",          "i686-linux-gnu",          "i686",        "GNU",   "/lib/ld-linux.so.2",          0, 0, ""},
	{"aarch64",       "aarch64-linux-gnu",       "aarch64",     "GNU",   "/lib/ld-linux-aarch64.so.1",  0, 0, ""},
	{"armel",         "arm-linux-gnueabi",       "arm",         "GNU",   "/lib/ld-linux.so.3",          0x200, 0, ""},
	{"armhf",         "arm-linux-gnueabihf",     "arm",         "GNU",   "/lib/ld-linux-armhf.so.3",    0x400, 0, ""},
	{"riscv64",       "riscv64-linux-gnu",       "riscv64",     "GNU",   "/lib/ld-linux-riscv64-lp64d.so.1", 0, 0, ""},
	{"ppc64el",       "powerpc64le-linux-gnu",   "powerpc64le", "GNU",   "/lib64/ld64.so.2",            0, 0, ""},
	{"s390x",         "s390x-linux-gnu",         "s390x",       "GNU",   "/lib/ld64.so.1",              0, 0, ""},
	{"mips64el",      "mips64el-linux-gnuabi64", "mips64el",    "GNU",   "/lib64/ld.so.1",              0, 0, ""},
	{"ppc64",         "powerpc64-linux-gnu",     "powerpc64",   "GNU",   "/lib64/ld64.so.1",            0, 0, ""},
	{"powerpc",       "powerpc-linux-gnu",       "powerpc",     "GNU",   "/lib/ld.so.1",                0, 0, ""},
	{"sparc64",       "sparc64-linux-gnu",       "sparc64",     "GNU",   "/lib64/ld-linux.so.2",        0, 0, ""},
	{"mips",          "mips-linux-gnu",          "mips",        "GNU",   "/lib/ld.so.1",                0, 0, ""},
	{"m68k",          "m68k-linux-gnu",          "m68k",        "GNU",   "/lib/ld.so.1",                0, 0, ""},
	{"alpha",         "alpha-linux-gnu",         "alpha",       "GNU",   "/lib/ld-linux.so.2",          0, 0, ""},
	{"hppa",          "hppa-linux-gnu",          "hppa",        "GNU",   "/lib/ld.so.1",                0, 0, ""},
	{"sh4",           "sh4-linux-gnu",           "sh4",         "GNU",   "/lib/ld-linux.so.2",          0, 0, ""},
	{"loong64",       "loongarch64-linux-gnu",   "loongarch64", "GNU",   "/lib64/ld-linux-loongarch-lp64d.so.1", 0, 0, ""},
	{"user-armhf",    "arm-linux-gnueabihf",     "armv7l",      "GNU",   "/lib/ld-linux-armhf.so.3",    0x400, 0, ""},
	{"user-ppc64",    "powerpc64-linux-gnu",     "ppc64",       "GNU",   "/lib64/ld64.so.1",            0, 0, ""},
	{"user-ppc64el",  "powerpc64le-linux-gnu",   "ppc64le",     "GNU",   "/lib64/ld64.so.2",            0, 0, ""},
	{"user-i686",     "i686-linux-gnu",          "i686",        "GNU",   "/lib/ld-linux.so.2",          0, 0, ""},
	{"clang-aarch64", "aarch64-linux-gnu",       "aarch64",     "Clang", "/lib/ld-linux-aarch64.so.1",  0, 0, ""},
	{"musl-dynamic",  "x86_64-linux-musl",       "x86_64",      "GNU",   "/lib/ld-musl-x86_64.so.1",    0, 0, ""},
	{"musl-static",   "x86_64-linux-musl",       "x86_64",      "GNU",   "",                            0, 0, ""},
	{"windows",       "x86_64-w64-mingw32",      "x86_64",      "GNU",   "",                            0, 2, ""},
	{"windows-msys",  "x86_64-w64-mingw32",      "x86_64",      "GNU",   "",                            0, 2, ""},
	{"windows-clang", "x86_64-w64-mingw32",      "x86_64",      "Clang", "",                            0, 14, ""},
	{"windows-ucrt",  "x86_64-w64-mingw32ucrt",  "x86_64",      "GNU",   "",                            0, 2, ""},
	{"wasi",          "wasm32-wasi",             "wasm32",      "Clang", "",                            0, 0, "wasi-run.mjs"},
	{"wasi-shim",     "wasm32-wasi",             "wasm32",      "Clang", "",                            0, 0, "wasi-run-shim.mjs"},
};
// clang-format on

Lane const *lane_named(std::string const &name)
{
	for (auto const &lane : lanes)
		if (name == lane.name)
			return &lane;
	return nullptr;
}

// The file name at the end of a path.
std::string file_name(std::string const &path)
{
	return path.substr(path.rfind('/') + 1);
}

TEST(Lane, IsKnownByItsName)
{
	ASSERT_NE(lane_named(build::lane), nullptr)
	        << "lane " << build::lane << " is not in lane_test.cpp's table";
}

TEST(Lane, DeclaresWhatItsNameSays)
{
	Lane const *const lane = lane_named(build::lane);
	ASSERT_NE(lane, nullptr);
	if (*lane->target != '\0') {
		EXPECT_EQ(std::string(build::declared_target), lane->target);
	}
	EXPECT_EQ(std::string(build::system_processor), lane->processor);
	// Built.ComesFromTheDeclaredCompiler holds the objects' own marks
	// to this.
	EXPECT_EQ(std::string(build::compiler_id), lane->compiler);
	std::string runner;
	for (char const *const *word = build::emulator_command; *word; ++word)
		if (file_name(*word).find(".mjs") != std::string::npos)
			runner = file_name(*word);
	EXPECT_EQ(runner, lane->runner);
}

class LaneBuilt : public testing::TestWithParam<Program>
{
};

TEST_P(LaneBuilt, IsLinkedAsItsNameSays)
{
	Lane const *const lane = lane_named(build::lane);
	ASSERT_NE(lane, nullptr);
	Header const header = header_of(GetParam().path);
	if (header.format == std::string("ELF")) {
		EXPECT_EQ(header.loader, lane->loader);
		if (lane->arm_float != 0) {
			EXPECT_EQ(header.flags & 0x600U, lane->arm_float)
			        << std::hex << "e_flags 0x" << header.flags;
		}
	} else {
		EXPECT_EQ(*lane->loader, '\0') << "not ELF: " << header.format;
	}
	if (header.format == std::string("PE") || lane->pe_linker != 0) {
		EXPECT_EQ(header.linker, lane->pe_linker)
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
