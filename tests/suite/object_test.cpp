// SPDX-License-Identifier: ISC
// What any build's programs are, read from the files themselves: the
// machine that their headers name, the compiler that their own objects
// name, and what those objects call.

#include "build.h"
#include "header.h"
#include "programs.h"
#include "run.h"

#include <algorithm>
#include <cstddef>
#include <gtest/gtest.h>
#include <ios>
#include <map>
#include <ostream>
#include <string>
#include <vector>

namespace
{

class Built : public testing::TestWithParam<Program>
{
};

// The guard failure routines, as the witnesses name them, and the guard.
bool is_stack_guard(std::string const &name)
{
	return is_named(name, build::guard_calls) ||
	       name == "__stack_chk_guard";
}

// Symbols that the linker itself defines: for position-independent code,
// and WebAssembly's stack pointer and function table (clang 19 names the
// table in every object).
bool is_linker_made(std::string const &name)
{
	return name.empty() || name == "_GLOBAL_OFFSET_TABLE_" ||
	       name == ".TOC." || name == "_gp_disp" ||
	       name == "__gnu_local_gp" || name == "__stack_pointer" ||
	       name == "__indirect_function_table";
}

bool is_sanitizer(std::string const &name)
{
	return starts_with(name, "__asan_") || starts_with(name, "__ubsan_") ||
	       starts_with(name, "__sanitizer_");
}

TEST(NmListing, IsReadOrFails)
{
	// clang-format off
	struct {
		char const *text;
		std::vector<std::string> names; // empty: an error
	} const cases[] = {
		{"write U         \n__stack_chk_fail U\n", {"write", "__stack_chk_fail"}},
		{" U\nwrite U\n__gmon_start__ w\n",      {"", "write", "__gmon_start__"}},
		{"write U 0 0\n U 0 0\n",                 {"write", ""}},
		{"",                                      {}},
		{"write U\nmain T 0000000000000000 0000000000000028\n", {}},
		{"zq.o:\nwrite U\n",                      {}},
	};
	// clang-format on
	for (auto const &c : cases)
		EXPECT_TRUE(parsed_as(undefined_symbols(listing_of(c.text)),
		                      c.names))
		        << c.text;
}

// Whatever the link mode: stdio, getenv or any other call of the C library
// shows here, in the program's own object, before the link hides it.
TEST_P(Built, OwnCodeCallsNothingButWrite)
{
	Names const symbols = calls_of(GetParam().object);
	ASSERT_EQ(symbols.error, "");
	std::vector<std::string> const &undefined = symbols.names;
	EXPECT_NE(std::find(undefined.begin(), undefined.end(), "write"),
	          undefined.end());
	for (auto const &name : undefined) {
		// MinGW's main first runs the constructors through __main.
		bool const allowed =
		        name == "write" || is_linker_made(name) ||
		        (build::windows && name == "__main") ||
		        (build::hardened && is_stack_guard(name)) ||
		        (build::sanitized && is_sanitizer(name));
		EXPECT_TRUE(allowed) << name;
	}
}

// The machine, word size and byte order that an ELF or PE header names.
struct Machine {
	char const *format; // "ELF" or "PE"
	unsigned number;    // e_machine, or the PE file header's Machine
	int bits;           // 32 or 64
	bool big_endian;
};

bool operator==(Machine const &a, Machine const &b)
{
	return std::string(a.format) == b.format && a.number == b.number &&
	       a.bits == b.bits && a.big_endian == b.big_endian;
}

std::ostream &operator<<(std::ostream &os, Machine const &m)
{
	return os << m.format << " machine " << m.number << ", " << m.bits
	          << "-bit, " << (m.big_endian ? "big" : "little") << "-endian";
}

// The machine that an executable's own header names.
Machine machine_of(char const *path, std::string *error)
{
	Header const header = header_of(path);
	*error = header.error;
	return {header.format, header.machine, header.bits, header.big_endian};
}

// ARM's float ABI in e_flags (EF_ARM_ABI_FLOAT_SOFT, _HARD), and the one
// that Debian's ABI name for an ARM architecture means; 0 for others.
unsigned const arm_float_bits = 0x600;
unsigned arm_float_of(std::string const &abi)
{
	if (abi == "eabihf")
		return 0x400U;
	return abi == "eabi" ? 0x200U : 0U;
}

// The programs are for the machine that the toolchain's own program is
// for, linked to the same loader with the same float ABI: no table of
// machines of the tests' own, which would have to know every one.
TEST_P(Built, IsForTheToolchainsMachine)
{
	char const *const probe = build::toolchain_linked_program;
	ASSERT_NE(*probe, '\0') << "the toolchain linked no program of its own";
	Header const own = header_of(probe);
	ASSERT_EQ(own.error, "") << probe;
	Header const built = header_of(GetParam().path);
	ASSERT_EQ(built.error, "");
	std::string error;
	EXPECT_EQ(machine_of(GetParam().path, &error),
	          machine_of(probe, &error))
	        << "the toolchain's own program: " << probe;
	EXPECT_EQ(built.loader, own.loader)
	        << "the loader that " << probe << " names";
	if (arm_float_of(build::declared_abi) != 0) {
		EXPECT_EQ(built.flags & arm_float_bits,
		          own.flags & arm_float_bits)
		        << std::hex << "e_flags 0x" << built.flags << ", "
		        << probe << "'s 0x" << own.flags;
	}
}

// The machine that the build declares, as dpkg-architecture knows it (a
// Linux architecture of cmake/ZqArchitectures.cmake), is the one that
// the programs' headers and the compiler name.  A lane whose toolchain
// was never applied builds for the host, and would pass every other test.
TEST_P(Built, IsForTheDeclaredMachine)
{
	std::string const declared = build::declared_target;
	std::string error;
	Machine const built = machine_of(GetParam().path, &error);
	ASSERT_EQ(error, "");
	Header const header = header_of(GetParam().path);
	if (*build::declared_debian == '\0') {
		// Windows or WASI: a compiler for no Linux architecture, whose
		// own triple says the processor.
		std::string const compiler = build::compiler_machine;
		EXPECT_EQ(std::string(build::compiler_arch_cpu), "")
		        << "declared " << declared
		        << ", the compiler builds for " << compiler;
		EXPECT_EQ(compiler.substr(0, compiler.find('-')),
		          declared.substr(0, declared.find('-')))
		        << "declared " << declared
		        << ", the compiler builds for " << compiler;
		return;
	}
	// The C library apart (CLibrary.IsTheOneTheTargetNames).
	EXPECT_EQ(std::string(build::compiler_arch_cpu) + " " +
	                  build::compiler_abi,
	          std::string(build::declared_arch_cpu) + " " +
	                  build::declared_abi)
	        << "declared " << declared << ", the compiler builds for "
	        << build::compiler_machine << " (Debian's processor and ABI)";
	EXPECT_EQ(std::string(built.format), "ELF") << declared;
	EXPECT_EQ(std::to_string(built.bits), build::declared_bits)
	        << "declared " << declared << " (" << build::declared_debian
	        << "), by dpkg-architecture; built: " << built;
	EXPECT_EQ(built.big_endian ? "big" : "little",
	          std::string(build::declared_endian))
	        << "declared " << declared << " (" << build::declared_debian
	        << "), by dpkg-architecture; built: " << built;
	unsigned const arm_float = arm_float_of(build::declared_abi);
	if (arm_float != 0) {
		EXPECT_EQ(header.flags & arm_float_bits, arm_float)
		        << std::hex << "declared " << declared << " ("
		        << build::declared_abi << "), e_flags 0x"
		        << header.flags;
	}
}

// The bytes of each section that `objdump -h -s` shows: each section
// that its table names, empty ones too, and under a heading that names
// one, lines of an offset, the bytes as hex in 36 columns (GNU's and
// llvm's alike), and the same bytes as text.
struct Sections {
	std::string error;
	std::map<std::string, std::string> bytes;
};

bool is_number(std::string const &word)
{
	return word.find_first_not_of("0123456789") == std::string::npos;
}

Sections section_bytes(Listing const &l)
{
	Sections sections{l.error, {}};
	std::string const heading = "Contents of section ";
	bool table = false;
	std::string section;
	for (std::size_t i = 0; i < l.lines.size() && sections.error.empty();
	     ++i) {
		std::string const &line = l.lines[i];
		std::vector<std::string> const &w = l.words[i];
		if (starts_with(line, heading) && line.back() == ':') {
			section = line.substr(heading.size(),
			                      line.size() - heading.size() - 1);
			sections.bytes[section];
			continue;
		}
		if (w.empty())
			continue;
		if (section.empty()) {
			table = table || w[0] == "Idx";
			if (table && w.size() > 2 && is_number(w[0]))
				sections.bytes[w[1]];
			continue;
		}
		std::size_t const hex = line.find(' ', 1) + 1;
		std::string digits;
		if (line[0] == ' ' && hex != 0)
			for (char const c : line.substr(hex, 36))
				if (c != ' ')
					digits += c;
		if (digits.empty() || digits.size() % 2 != 0 ||
		    digits.find_first_not_of("0123456789abcdef") !=
		            std::string::npos) {
			sections.error = "not a line of contents: " + line;
			break;
		}
		for (std::size_t at = 0; at < digits.size(); at += 2)
			sections.bytes[section] += static_cast<char>(
			        std::stoi(digits.substr(at, 2), nullptr, 16));
	}
	if (sections.error.empty() && sections.bytes.empty())
		sections.error = "objdump showed no section's contents";
	return sections;
}

// Bytes with the NULs in them, from a literal.
template <std::size_t size> std::string text(char const (&bytes)[size])
{
	return {bytes, size - 1};
}

TEST(ObjdumpContents, AreReadAsBytes)
{
	std::string const gnu =
	        "\nzq.o:     file format elf64-x86-64\n\n"
	        "Sections:\n"
	        "Idx Name          Size      VMA               LMA       "
	        "        File off  Algn\n"
	        "  0 .text         00000012  0000000000000000  "
	        "0000000000000000  00000040  2**4\n"
	        "                  CONTENTS, ALLOC, LOAD, READONLY, CODE\n"
	        "Contents of section .comment:\n"
	        " 0000 00474343 3a202844 65626961 6e203132  .GCC: (Debian 12\n"
	        " 0010 2e322e30 2d313429 2031322e 322e3000  .2.0-14) 12.2.0.\n";
	std::string const llvm =
	        "\nzq.obj:\tfile format wasm\n"
	        "Contents of section producers:\n"
	        " 0020 65737365 642d6279 010c4465 6269616e  essed-by..Debian\n"
	        " 0030 20636c61 6e670631 342e302e 36         clang.14.0.6\n";
	// clang-format off
	struct {
		char const *name;
		std::string text;
		char const *section;
		std::string bytes; // of the section; none: an error
		std::size_t count; // of the sections read
	} const cases[] = {
		{"gnu",      gnu,  ".comment",  text("\0GCC: (Debian 12.2.0-14) 12.2.0\0"), 2},
		{"llvm",     llvm, "producers", "essed-by\x01\x0c" "Debian clang\x06" "14.0.6", 1},
		{"nothing",  "\nzq.o:     file format elf64-x86-64\n\n", nullptr, "", 0},
		{"not_hex",  "Contents of section .comment:\n 0000 zz\n", nullptr, "", 0},
	};
	// clang-format on
	for (auto const &c : cases) {
		Sections const read = section_bytes(listing_of(c.text));
		if (c.section == nullptr) {
			EXPECT_NE(read.error, "") << c.name;
			continue;
		}
		ASSERT_EQ(read.error, "") << c.name;
		EXPECT_EQ(read.bytes.size(), c.count) << c.name;
		EXPECT_EQ(read.bytes.at(c.section), c.bytes) << c.name;
	}
}

// What each compiler leaves in an object, by CMake's id for it: GCC
// names itself in an ELF object's comment and in a PE object's
// .rdata$zzz, clang in an ELF object's comment and in WebAssembly's
// producers, and a PE object of clang's has its table of symbols whose
// address is taken, which GCC never writes, even where it is empty.
struct Mark {
	char const *compiler;
	char const *format;
	char const *section;
	char const *text; // in the section; "" where the section is enough
};

// clang-format off
Mark const marks[] = {
	{"GNU",   "ELF",  ".comment",      "GCC: ("},
	{"Clang", "ELF",  ".comment",      "clang version"},
	{"GNU",   "PE",   ".rdata$zzz",    "GCC: ("},
	{"Clang", "PE",   ".llvm_addrsig", ""},
	{"Clang", "WASM", "producers",     "clang"},
};
// clang-format on

// The compilers whose marks an object of `format` carries.
std::vector<std::string> marked_compilers(Sections const &sections,
                                          std::string const &format)
{
	std::vector<std::string> compilers;
	for (auto const &mark : marks) {
		auto const section = sections.bytes.find(mark.section);
		if (format == mark.format && section != sections.bytes.end() &&
		    section->second.find(mark.text) != std::string::npos &&
		    std::find(compilers.begin(), compilers.end(),
		              mark.compiler) == compilers.end())
			compilers.emplace_back(mark.compiler);
	}
	return compilers;
}

// The compiler as CMake identified it, and as the preset named it where
// it named one (ZQ_CROSS_COMPILER): a toolchain file that took another
// compiler than the one named shows in the objects.
std::vector<std::string> declared_compilers()
{
	std::vector<std::string> declared{build::compiler_id};
	std::string const named = build::cross_compiler;
	if (named == "gcc")
		declared.emplace_back("GNU");
	else if (named == "clang")
		declared.emplace_back("Clang");
	else if (!named.empty())
		declared.emplace_back("(ZQ_CROSS_COMPILER " + named + ")");
	return declared;
}

TEST(CompilerMarks, NameOneCompiler)
{
	Sections gcc;
	gcc.bytes[".comment"] =
	        std::string("\0GCC: (Debian 12.2.0) 12.2.0", 28);
	Sections both = gcc;
	both.bytes[".comment"] += std::string("\0clang version 19.1.7", 21);
	Sections clang_pe;
	clang_pe.bytes[".llvm_addrsig"] = "\x1b";
	EXPECT_EQ(marked_compilers(gcc, "ELF"),
	          std::vector<std::string>{"GNU"});
	EXPECT_EQ(marked_compilers(both, "ELF"),
	          (std::vector<std::string>{"GNU", "Clang"}));
	EXPECT_EQ(marked_compilers(gcc, "PE"), std::vector<std::string>{});
	EXPECT_EQ(marked_compilers(clang_pe, "PE"),
	          std::vector<std::string>{"Clang"});
}

// The programs' own objects come from the compiler that the build
// declares, and from no other.  The objects, not the programs: the
// linked start files carry the marks of whatever built the C library.
TEST_P(Built, ComesFromTheDeclaredCompiler)
{
	std::string error;
	Machine const built = machine_of(GetParam().path, &error);
	ASSERT_EQ(error, "");
	Sections const sections = section_bytes(
	        list(build::objdump, {"-h", "-s", GetParam().object}));
	ASSERT_EQ(sections.error, "");
	std::vector<std::string> const seen =
	        marked_compilers(sections, built.format);
	for (auto const &declared : declared_compilers())
		EXPECT_EQ(seen, std::vector<std::string>{declared})
		        << "declared: " << declared;
}

INSTANTIATE_TEST_SUITE_P(Programs, Built, testing::ValuesIn(programs), Named());

} // namespace
