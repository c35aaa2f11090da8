// SPDX-License-Identifier: ISC
// Each of CI's lanes is what its name says, whatever its preset asks
// for: the lane's name (ZQ_LANE, which the presets set to their own name)
// is held to this file's table of what each name means, and the table to
// what the build made, read from the programs' own headers.  A preset
// that named another target, compiler, link or runner would build and
// test it consistently, and only this would fail.
#include "build.h"
#include "programs.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <gtest/gtest.h>
#include <ios>
#include <iterator>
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

// What a program's own header says of the link: its ELF interpreter and
// flags, or a PE's major linker version, read byte by byte.
struct Header {
	std::string format; // "ELF", "PE" or another
	std::string loader;
	std::uint32_t flags = 0;
	unsigned linker = 0;
};

Header header_of(char const *path)
{
	std::ifstream file(path, std::ios::binary);
	std::string const bytes((std::istreambuf_iterator<char>(file)),
	                        std::istreambuf_iterator<char>());
	Header header;
	auto const at = [&](std::size_t offset, std::size_t size, bool big) {
		std::uint64_t value = 0;
		for (std::size_t i = 0; i < size && offset + i < bytes.size();
		     ++i) {
			auto const byte = static_cast<unsigned char>(
			        bytes[offset + (big ? i : size - 1 - i)]);
			value = value << 8 | byte;
		}
		return value;
	};
	if (bytes.compare(0, 4,
	                  "\x7f"
	                  "ELF") == 0 &&
	    bytes.size() > 0x40) {
		header.format = "ELF";
		bool const wide = bytes[4] == 2;
		bool const big = bytes[5] == 2;
		header.flags = static_cast<std::uint32_t>(
		        at(wide ? 0x30 : 0x24, 4, big));
		std::uint64_t const phoff =
		        at(wide ? 0x20 : 0x1c, wide ? 8 : 4, big);
		std::uint64_t const phentsize = at(wide ? 0x36 : 0x2a, 2, big);
		std::uint64_t const phnum = at(wide ? 0x38 : 0x2c, 2, big);
		for (std::uint64_t i = 0; i < phnum; ++i) {
			std::size_t const ph = phoff + (i * phentsize);
			if (at(ph, 4, big) != 3) // PT_INTERP
				continue;
			std::size_t const offset =
			        at(ph + (wide ? 8 : 4), wide ? 8 : 4, big);
			std::size_t const size =
			        at(ph + (wide ? 32 : 16), wide ? 8 : 4, big);
			if (offset + size <= bytes.size() && size > 0)
				header.loader = bytes.substr(offset, size - 1);
		}
	} else if (bytes.compare(0, 2, "MZ") == 0 && bytes.size() > 0x40) {
		std::size_t const pe = at(0x3c, 4, false);
		if (pe + 27 <= bytes.size() &&
		    bytes.compare(pe, 4, std::string("PE\0\0", 4)) == 0) {
			header.format = "PE";
			header.linker =
			        static_cast<unsigned>(at(pe + 26, 1, false));
		}
	}
	return header;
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
	if (header.format == "ELF") {
		EXPECT_EQ(header.loader, lane->loader);
		if (lane->arm_float != 0) {
			EXPECT_EQ(header.flags & 0x600U, lane->arm_float)
			        << std::hex << "e_flags 0x" << header.flags;
		}
	} else {
		EXPECT_EQ(*lane->loader, '\0') << "not ELF: " << header.format;
	}
	if (header.format == "PE" || lane->pe_linker != 0) {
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
	EXPECT_EQ(header.format, "ELF");
	EXPECT_NE(header.loader, "");
	EXPECT_EQ(header.loader.find('\0'), std::string::npos);
}

} // namespace
