// SPDX-License-Identifier: ISC
// The header reader (header.cpp) on executables made byte by byte: the
// suite's programs are mostly PIEs, whose interpreter lies at the same
// place in the file as in memory, so only a fixture shows that it is
// read at its file offset, in each word size and byte order.

#include "header.h"
#include "programs.h"
#include "run.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <gtest/gtest.h>
#include <ostream>
#include <string>

namespace
{

// An ELF executable: its header, a PT_LOAD, then a PT_INTERP whose
// bytes are at `interp_offset` in the file and at a virtual address far
// from it, as in a program that is not position-independent.
struct Elf {
	bool wide;
	bool big;
	unsigned machine;
	std::uint32_t flags;
};

void put(std::string &bytes, std::size_t at, std::uint64_t value,
         std::size_t width, bool big)
{
	if (bytes.size() < at + width)
		bytes.resize(at + width, '\0');
	for (std::size_t i = 0; i < width; ++i) {
		std::size_t const shift = 8 * (big ? width - 1 - i : i);
		bytes[at + i] = static_cast<char>((value >> shift) & 0xffU);
	}
}

std::string const loader = "/lib/ld-fixture.so.1";

std::string elf_bytes(Elf const &e)
{
	std::size_t const word = e.wide ? 8 : 4;
	std::size_t const ehsize = e.wide ? 64 : 52;
	std::size_t const phentsize = e.wide ? 56 : 32;
	std::size_t const interp_offset = ehsize + (2 * phentsize);
	std::uint64_t const vaddr = 0x08048000U + interp_offset;
	std::string b("\x7f"
	              "ELF",
	              4);
	put(b, 4, e.wide ? 2 : 1, 1, false);
	put(b, 5, e.big ? 2 : 1, 1, false);
	put(b, 6, 1, 1, false);
	put(b, 16, 2, 2, e.big); // ET_EXEC
	put(b, 18, e.machine, 2, e.big);
	put(b, e.wide ? 0x20 : 0x1c, ehsize, word, e.big); // e_phoff
	put(b, e.wide ? 0x30 : 0x24, e.flags, 4, e.big);
	put(b, e.wide ? 0x36 : 0x2a, phentsize, 2, e.big);
	put(b, e.wide ? 0x38 : 0x2c, 2, 2, e.big); // e_phnum
	for (std::size_t i = 0; i < 2; ++i) {
		std::size_t const ph = ehsize + (i * phentsize);
		bool const interp = i == 1;
		put(b, ph, interp ? 3 : 1, 4, e.big);
		put(b, ph + (e.wide ? 8 : 4), interp ? interp_offset : 0, word,
		    e.big);
		put(b, ph + (e.wide ? 16 : 8), interp ? vaddr : 0x08048000U,
		    word, e.big);
		put(b, ph + (e.wide ? 32 : 16),
		    interp ? loader.size() + 1 : interp_offset, word, e.big);
	}
	b.resize(interp_offset, '\0');
	b += loader;
	b += '\0';
	return b;
}

// clang-format off
struct Fixture {
	char const *name;
	Elf elf;
	int bits;
};

Fixture const fixtures[] = {
	{"elf32_little_endian", {false, false, 3,  0},           32}, // i386
	{"elf32_big_endian",    {false, true,  42, 0x0000000dU}, 32}, // SH, flags
	{"elf64_little_endian", {true,  false, 62, 0},           64}, // x86-64
	{"elf64_big_endian",    {true,  true,  22, 0x00000001U}, 64}, // s390
};
// clang-format on

void PrintTo(Fixture const &f, std::ostream *os)
{
	*os << f.name << " (machine " << f.elf.machine << ", flags "
	    << f.elf.flags << ")";
}

class HeaderRead : public testing::TestWithParam<Fixture>
{
};

TEST_P(HeaderRead, EachFieldAndTheInterpreterAtItsFileOffset)
{
	Fixture const &f = GetParam();
	std::string const path = scratch_path(f.name);
	std::string const bytes = elf_bytes(f.elf);
	// Nothing is asserted while the file is open.
	std::size_t written = 0;
	int closed = EOF;
	if (std::FILE *const file = std::fopen(path.c_str(), "wb")) {
		written = std::fwrite(bytes.data(), 1, bytes.size(), file);
		closed = std::fclose(file);
	}
	ASSERT_EQ(written, bytes.size()) << path;
	ASSERT_EQ(closed, 0) << path;
	Header const header = header_of(path.c_str());
	EXPECT_EQ(std::remove(path.c_str()), 0) << path;
	EXPECT_EQ(header.error, "");
	EXPECT_STREQ(header.format, "ELF");
	EXPECT_EQ(header.machine, f.elf.machine);
	EXPECT_EQ(header.bits, f.bits);
	EXPECT_EQ(header.big_endian, f.elf.big);
	EXPECT_EQ(header.flags, f.elf.flags);
	EXPECT_EQ(header.loader, loader);
}

INSTANTIATE_TEST_SUITE_P(Fixtures, HeaderRead, testing::ValuesIn(fixtures),
                         Named());

} // namespace
