// SPDX-License-Identifier: ISC
// The built ELF executables as a distribution would inspect them: which
// libraries they load and their hardening, held to what the toolchain
// gives probe programs of its own, asked apart from the build's choices.
// Built for ELF builds alone.

#include "build.h"
#include "programs.h"
#include "run.h"

#include <algorithm>
#include <cstddef>
#include <gtest/gtest.h>
#include <map>
#include <ostream>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace
{

struct Elf {
	std::string error;       // why readelf could not read it
	std::string type;        // EXEC or DYN
	std::string interpreter; // the loader's file name, without its folder
	std::vector<std::string> needed;
	std::map<std::string, std::string> segments; // type to flags: RW, R E
	bool bind_now = false;
	bool text_relocations = false; // TEXTREL: the loader writes the code
	std::string x86_features;      // from the property note: "IBT, SHSTK"
	std::vector<std::string> version_needs; // GLIBC_2.34, from any library
	bool abi_tag = false; // glibc's start files' note: the kernel it needs
};

// What is between `open` and the `close` that follows it in `line`.
std::string between(std::string const &line, std::size_t open, char close)
{
	return line.substr(open, line.find(close, open) - open);
}

// What `readelf -h -l -d -n -V -W` shows of a file.  An object has no
// program headers, which GNU readelf says and llvm-readelf counts as 0,
// and a dynamic section is shown where a DYNAMIC segment is.
Elf read_elf(Listing const &l)
{
	Elf elf;
	elf.error = l.error;
	bool headers = false;
	bool dynamic = false;
	bool needs = false;
	for (std::size_t i = 0; i < l.lines.size(); ++i) {
		std::string const &line = l.lines[i];
		std::vector<std::string> const &w = l.words[i];
		needs = (needs && !w.empty()) ||
		        starts_with(line, "Version needs section ");
		if (w.empty())
			continue;
		if (needs && w.size() > 2 && w[1] == "Name:")
			elf.version_needs.push_back(w[2]);
		elf.abi_tag = elf.abi_tag ||
		              line.find("NT_GNU_ABI_TAG") != std::string::npos;
		if (w[0] == "Type:" && w.size() > 1)
			elf.type = w[1];
		headers =
		        headers ||
		        line == "There are no program headers in this file." ||
		        starts_with(line, "There are 0 program headers,");
		dynamic = dynamic || starts_with(line, "Dynamic section at ");
		auto const interpreter = line.find("program interpreter: ");
		if (interpreter != std::string::npos) {
			std::string const loader =
			        between(line, interpreter + 21, ']');
			elf.interpreter = loader.substr(loader.rfind('/') + 1);
		}
		auto const feature = line.find("x86 feature: ");
		if (feature != std::string::npos)
			elf.x86_features = line.substr(feature + 13);
		if (line.find("(NEEDED)") != std::string::npos)
			elf.needed.push_back(
			        between(line, line.find('[') + 1, ']'));
		if ((line.find("(FLAGS)") != std::string::npos &&
		     line.find("BIND_NOW") != std::string::npos) ||
		    (line.find("(FLAGS_1)") != std::string::npos &&
		     line.find(" NOW") != std::string::npos))
			elf.bind_now = true;
		if (line.find("(TEXTREL)") != std::string::npos ||
		    (line.find("(FLAGS)") != std::string::npos &&
		     line.find("TEXTREL") != std::string::npos))
			elf.text_relocations = true;
		// Program headers: type, five numbers, flags (which may hold
		// spaces), alignment.
		if (w.size() >= 8 &&
		    std::all_of(w.begin() + 1, w.begin() + 6,
		                [](std::string const &number) {
			                return starts_with(number, "0x");
		                }) &&
		    w[0].find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_") ==
		            std::string::npos) {
			std::string flags = w[6];
			for (std::size_t j = 7; j + 1 < w.size(); ++j)
				flags += " " + w[j];
			elf.segments[w[0]] = flags;
			headers = true;
		}
	}
	if (elf.error.empty() &&
	    (elf.type.empty() || !headers ||
	     dynamic != (elf.segments.count("DYNAMIC") == 1)))
		elf.error = "readelf showed no file type, no program headers, "
		            "or not the dynamic section of a DYNAMIC segment";
	return elf;
}

Elf inspect(char const *path)
{
	return read_elf(list(build::readelf,
	                     {"-h", "-l", "-d", "-n", "-V", "-W", path}));
}

TEST(ReadelfListing, IsReadOrFails)
{
	std::string const type = "  Type:                              ";
	std::string const program =
	        type + "DYN (Position-Independent Executable file)\n" +
	        "Program Headers:\n"
	        "  Type           Offset   VirtAddr           PhysAddr         "
	        "  "
	        "FileSiz  MemSiz   Flg Align\n"
	        "  INTERP         0x000318 0x0000000000000318 "
	        "0x0000000000000318 "
	        "0x00001c 0x00001c R   0x1\n"
	        "      [Requesting program interpreter: "
	        "/lib64/ld-linux-x86-64.so.2]\n"
	        "  LOAD           0x001000 0x0000000000001000 "
	        "0x0000000000001000 "
	        "0x0001b5 0x0001b5 R E 0x1000\n"
	        "  DYNAMIC        0x002dc8 0x0000000000003dc8 "
	        "0x0000000000003dc8 "
	        "0x0001f0 0x0001f0 RW  0x8\n"
	        "  GNU_STACK      0x000000 0x0000000000000000 "
	        "0x0000000000000000 "
	        "0x000000 0x000000 RW  0x10\n";
	std::string const dynamic =
	        "Dynamic section at offset 0x2df8 contains 26 entries:\n"
	        " 0x0000000000000001 (NEEDED)             Shared library: "
	        "[libc.so.6]\n"
	        " 0x000000006ffffffb (FLAGS_1)            Flags: NOW PIE\n";
	std::string const note =
	        "  GNU                  0x00000010\tNT_GNU_PROPERTY_TYPE_0\t"
	        "      Properties: x86 feature: IBT, SHSTK\n";
	std::string const versions =
	        "  GNU                  0x00000010\tNT_GNU_ABI_TAG (ABI "
	        "version "
	        "tag)\n    OS: Linux, ABI: 3.2.0\n\n"
	        "Version symbols section '.gnu.version' contains 6 entries:\n"
	        "  000:   0 (*local*)       2 (GLIBC_2.34)    3 "
	        "(GLIBC_2.2.5)\n\n"
	        "Version needs section '.gnu.version_r' contains 1 entry:\n"
	        " Addr: 0x00000000000004a8  Offset: 0x0004a8  Link: 7 "
	        "(.dynstr)\n"
	        "  000000: Version: 1  File: libc.so.6  Cnt: 2\n"
	        "  0x0010:   Name: GLIBC_2.2.5  Flags: none  Version: 3\n"
	        "  0x0020:   Name: GLIBC_2.34  Flags: none  Version: 2\n";
	Elf const elf = read_elf(listing_of(program + dynamic + versions));
	ASSERT_EQ(elf.error, "");
	EXPECT_EQ(elf.type, "DYN");
	EXPECT_EQ(elf.interpreter, "ld-linux-x86-64.so.2");
	EXPECT_EQ(elf.needed, std::vector<std::string>{"libc.so.6"});
	EXPECT_EQ(elf.segments.at("LOAD"), "R E");
	EXPECT_EQ(elf.segments.at("GNU_STACK"), "RW");
	EXPECT_EQ(elf.segments.size(), 4U);
	EXPECT_TRUE(elf.bind_now);
	EXPECT_TRUE(elf.abi_tag);
	EXPECT_EQ(elf.version_needs,
	          (std::vector<std::string>{"GLIBC_2.2.5", "GLIBC_2.34"}));
	Elf const bare = read_elf(
	        listing_of(program + dynamic +
	                   "No version information found in this file.\n"));
	ASSERT_EQ(bare.error, "");
	EXPECT_FALSE(bare.abi_tag);
	EXPECT_TRUE(bare.version_needs.empty());

	// clang-format off
	struct {
		char const *name;
		std::string text;
		bool read;
	} const cases[] = {
		{"gnu_object",     type + "REL (Relocatable file)\n"
		                   "There are no program headers in this file.\n"
		                   "There is no dynamic section in this file.\n" + note, true},
		{"llvm_object",    type + "REL (Relocatable file)\n"
		                   "There are 0 program headers, starting at offset 0\n" + note, true},
		{"no_type",        program.substr(program.find('\n') + 1) + dynamic, false},
		{"no_headers",     type + "REL (Relocatable file)\n" + note, false},
		{"no_dynamic",     program, false},
		{"dynamic_alone",  type + "REL (Relocatable file)\n"
		                   "There are no program headers in this file.\n" + dynamic, false},
	};
	// clang-format on
	for (auto const &c : cases) {
		Elf const read = read_elf(listing_of(c.text));
		EXPECT_EQ(read.error.empty(), c.read) << c.name << read.error;
		if (c.read) {
			EXPECT_EQ(read.type, "REL") << c.name;
			EXPECT_EQ(read.x86_features, "IBT, SHSTK") << c.name;
		}
	}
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

// The platform's C library: glibc's (libc.so.6, libc.so.6.1 on alpha) or
// musl's.
bool is_c_library(std::string const &name)
{
	return name == "libc.so" ||
	       (starts_with(name, "libc.so.") && versioned_so(name, 0)) ||
	       (starts_with(name, "libc.musl-") && versioned_so(name, 10));
}

TEST(LibraryNames, OnlyTheCLibraryPasses)
{
	for (char const *name :
	     {"libc.so.6", "libc.so.6.1", "libc.so", "libc.musl-x86_64.so.1"})
		EXPECT_TRUE(is_c_library(name)) << name;
	for (char const *name :
	     {"libstdc++.so.6", "libm.so.6", "libgcc_s.so.1", "libcrypt.so.1",
	      "libc++.so.1", "libc.so.6.bak", "ld-linux.so.2", "ld.so.1"})
		EXPECT_FALSE(is_c_library(name)) << name;
}

// The programs of a table where `keep` holds, or none, for a test that
// applies only to some builds or programs.
std::vector<Program>
programs_where(bool keep, bool (*program_keep)(Program const &) = nullptr)
{
	std::vector<Program> kept;
	for (auto const &program : programs)
		if (keep && (program_keep == nullptr || program_keep(program)))
			kept.push_back(program);
	return kept;
}

// A sanitized build loads the sanitizer runtimes.
class Loaded : public testing::TestWithParam<Program>
{
};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Loaded);

// One C library, and beside it at most the program's own loader, which
// some platforms list too (where glibc keeps the stack guard in it);
// nothing at all where the build was asked to be static.
TEST_P(Loaded, OnlyTheCLibrary)
{
	Elf const elf = inspect(GetParam().path);
	ASSERT_EQ(elf.error, "");
	if (build::static_link) {
		EXPECT_TRUE(elf.needed.empty());
		EXPECT_EQ(elf.interpreter, "");
		return;
	}
	EXPECT_NE(elf.interpreter, "");
	EXPECT_EQ(std::count_if(elf.needed.begin(), elf.needed.end(),
	                        is_c_library),
	          1);
	for (auto const &name : elf.needed)
		EXPECT_TRUE(is_c_library(name) || name == elf.interpreter)
		        << name << " beside the loader " << elf.interpreter;
}

INSTANTIATE_TEST_SUITE_P(Programs, Loaded,
                         testing::ValuesIn(programs_where(!build::sanitized)),
                         Named());

// The C library that a triple names in its last part, where it names one
// (gnu, gnueabihf, musl): else "".
std::string c_library_named(std::string const &target)
{
	std::size_t const last = target.rfind('-');
	if (std::count(target.begin(), target.end(), '-') < 2)
		return "";
	std::string const system = target.substr(last + 1);
	if (starts_with(system, "gnu"))
		return "glibc";
	if (starts_with(system, "musl"))
		return "musl";
	return "";
}

TEST(CLibrary, IsTheOneTheTargetNames)
{
	EXPECT_EQ(c_library_named("arm-linux-gnueabihf"), "glibc");
	EXPECT_EQ(c_library_named("x86_64-linux-musl"), "musl");
	EXPECT_EQ(c_library_named("x86_64-Linux"), "");
}

// A toolchain file that declares one C library and a compiler whose
// headers are another's (gcc in place of musl-gcc).  Registered where the
// declared target names a C library.
TEST(CLibrary, IsTheOneTheDeclaredTargetNames)
{
	std::string const named = c_library_named(build::declared_target);
	ASSERT_NE(named, "") << build::declared_target << " names none";
	EXPECT_EQ(build::toolchain_c_library, named) << build::declared_target;
}

bool glibc_versions(Elf const &elf)
{
	return std::any_of(elf.version_needs.begin(), elf.version_needs.end(),
	                   [](std::string const &version) {
		                   return starts_with(version, "GLIBC_");
	                   });
}

class Linked : public testing::TestWithParam<Program>
{
};

// The programs carry the marks of the C library that the toolchain's
// headers are: glibc's symbol versions where dynamic, and its start
// files' ABI note where static; none of them with musl, whose own loader
// is the interpreter.
TEST_P(Linked, WithTheToolchainsCLibrary)
{
	Elf const elf = inspect(GetParam().path);
	ASSERT_EQ(elf.error, "");
	std::string const library = build::toolchain_c_library;
	if (library == "glibc") {
		if (build::static_link)
			EXPECT_TRUE(elf.abi_tag) << "no ABI note of glibc's";
		else
			EXPECT_TRUE(glibc_versions(elf)) << "no GLIBC_ version";
	} else if (library == "musl") {
		EXPECT_FALSE(glibc_versions(elf));
		EXPECT_FALSE(elf.abi_tag) << "glibc's ABI note";
		if (!build::static_link) {
			EXPECT_TRUE(starts_with(elf.interpreter, "ld-musl-") &&
			            versioned_so(elf.interpreter, 0))
			        << elf.interpreter;
		}
	} else {
		ADD_FAILURE() << "no marks known of " << library;
	}
}

// Only glibc's and musl's marks are known: a toolchain with another C
// library, as its description says, has no case registered.
bool knows_c_library()
{
	std::string const library = build::toolchain_c_library;
	return library == "glibc" || library == "musl";
}

GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Linked);
INSTANTIATE_TEST_SUITE_P(Programs, Linked,
                         testing::ValuesIn(programs_where(knows_c_library())),
                         Named());

// A PIE whose code the loader relocates has it writable meanwhile, which
// defeats much of what PIE is for.
bool is_pie(Elf const &elf)
{
	return elf.type == "DYN" && !elf.text_relocations;
}

bool has_relro(Elf const &elf)
{
	return elf.segments.count("GNU_RELRO") == 1;
}

// Without a dynamic section (static, not PIE) nothing is bound late.
bool binds_now(Elf const &elf)
{
	return elf.bind_now || elf.segments.count("DYNAMIC") == 0;
}

bool stack_not_executable(Elf const &elf)
{
	auto const stack = elf.segments.find("GNU_STACK");
	return stack != elf.segments.end() && stack->second == "RW";
}

// Whether `text` holds all of `names` (nullptr-terminated).
bool holds_all(std::string const &text, char const *const *names)
{
	for (; *names != nullptr; ++names)
		if (text.find(*names) == std::string::npos)
			return false;
	return true;
}

bool marked_for_ibt_and_shstk(Elf const &elf)
{
	return holds_all(elf.x86_features, build::cet_features);
}

// How each link witness's property is read from a linked program: the
// witnesses themselves, their probes and promises, are declared at
// configuration (cmake/ZqWitnesses.cmake) and read from the description.
struct Reading {
	char const *name;
	bool (*has)(Elf const &);
};

Reading const readings[] = {
        {"pie", is_pie},
        {"relro", has_relro},
        {"bind_now", binds_now},
        {"noexecstack", stack_not_executable},
        {"cet", marked_for_ibt_and_shstk},
};

// A link witness: the probe program that the toolchain linked with its
// property asked for (empty where it could not), apart from the build's
// options, and how that property is read (nullptr where it is not).
struct Witness {
	std::string name;
	std::string probe;
	bool (*has)(Elf const &);
	std::string what;
};

std::vector<Witness> const &link_witnesses()
{
	static std::vector<Witness> const declared = [] {
		std::vector<Witness> all;
		for (auto const *name = build::link_witnesses; *name != nullptr;
		     ++name) {
			std::string const n = *name;
			Witness witness{
			        n,
			        build::text(("toolchain_" + n + "_program")
			                            .c_str()),
			        nullptr,
			        build::text(
			                ("witness_" + n + "_promise").c_str())};
			for (auto const &reading : readings)
				if (n == reading.name)
					witness.has = reading.has;
			all.push_back(witness);
		}
		return all;
	}();
	return declared;
}

// Every link witness declared has its reading here: one without would
// be judged by nothing.
TEST(Witnesses, EachLinkWitnessIsReadHere)
{
	EXPECT_FALSE(link_witnesses().empty());
	for (auto const &witness : link_witnesses())
		EXPECT_NE(witness.has, nullptr)
		        << witness.name << " (" << witness.what
		        << "): declared, but elf_test.cpp's readings do not "
		           "read it";
}

// Whether the witness's probe, as readelf read it, was linked as the
// programs are (musl-gcc, for one, takes -static-pie and links a dynamic
// program) and has its property: else the toolchain does not give it.
bool gives(Witness const &witness, Elf const &probe)
{
	bool const linked_alike =
	        build::static_link
	                ? probe.interpreter.empty() && probe.needed.empty()
	                : !probe.interpreter.empty();
	return probe.error.empty() && linked_alike && witness.has(probe);
}

bool gives(Witness const &witness)
{
	return !witness.probe.empty() && witness.has != nullptr &&
	       gives(witness, inspect(witness.probe.c_str()));
}

// The witnesses that the toolchain gives.  A probe that readelf cannot
// read is kept, for its test to say so.
std::vector<Witness> given_witnesses()
{
	std::vector<Witness> given;
	if (!build::hardened)
		return given;
	for (auto const &witness : link_witnesses()) {
		if (witness.has == nullptr || witness.probe.empty())
			continue;
		Elf const probe = inspect(witness.probe.c_str());
		if (!probe.error.empty() || gives(witness, probe))
			given.push_back(witness);
	}
	return given;
}

// Whether the flags given deny the witness `name` (ZQ_DENIED_WITNESSES).
bool denied(std::string const &name)
{
	return is_named(name, build::denied_witnesses);
}

// The link witnesses that the flags given deny.
std::vector<Witness> denied_witnesses()
{
	std::vector<Witness> denied_ones;
	for (auto const &witness : link_witnesses())
		if (witness.has != nullptr && denied(witness.name))
			denied_ones.push_back(witness);
	return denied_ones;
}

// Where the witness table knows the toolchain, each witness says yes
// where its rules say so, and "cannot" where not: one that wrongly said
// "cannot" would excuse the programs, and a rule that forgot one would
// excuse the witness.  The link witnesses are read here; the compile
// witnesses, judged at configuration, are judged again from what they
// said, so that no witness declared goes unjudged.
TEST(Witnesses, SayWhatTheTableSays)
{
	for (auto const *name = build::witnesses; *name != nullptr; ++name) {
		std::string const n = *name;
		bool said = false;
		std::string const what =
		        build::text(("witness_" + n + "_promise").c_str());
		if (is_named(n, build::compile_witnesses)) {
			said = build::flag(("toolchain_" + n).c_str());
		} else {
			auto const &link = link_witnesses();
			auto const witness = std::find_if(
			        link.begin(), link.end(),
			        [&n](Witness const &w) { return w.name == n; });
			ASSERT_NE(witness, link.end()) << n << ": of no kind";
			EXPECT_NE(witness->has, nullptr)
			        << n << ": not read here";
			said = gives(*witness);
		}
		bool const listed = is_named(n, build::expected_witnesses);
		EXPECT_EQ(said, listed)
		        << n << ": the table says the toolchain "
		        << (listed ? "gives " : "cannot give ") << what;
	}
}

void PrintTo(Witness const &witness, std::ostream *os)
{
	*os << witness.name << " (" << witness.what << "; probe "
	    << (witness.probe.empty() ? "(none)" : witness.probe) << ")";
}

using Case = std::tuple<Program, Witness>;

class Hardened : public testing::TestWithParam<Case>
{
};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Hardened);

// Whatever the build chose: what the toolchain gives a probe program, a
// hardened program has.
TEST_P(Hardened, HasWhatTheToolchainGives)
{
	auto const &[program, witness] = GetParam();
	Elf const probe = inspect(witness.probe.c_str());
	ASSERT_EQ(probe.error, "");
	Elf const elf = inspect(program.path);
	ASSERT_EQ(elf.error, "");
	EXPECT_TRUE(witness.has(elf)) << "not " << witness.what;
}

INSTANTIATE_TEST_SUITE_P(Programs, Hardened,
                         testing::Combine(testing::ValuesIn(programs),
                                          testing::ValuesIn(given_witnesses())),
                         Named());

class Unhardened : public testing::TestWithParam<Case>
{
};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Unhardened);

// And the other way: what the flags given deny (-Wl,-z,norelro), the
// build keeps denied, hardened or not.
TEST_P(Unhardened, LacksWhatTheFlagsDeny)
{
	auto const &[program, witness] = GetParam();
	Elf const elf = inspect(program.path);
	ASSERT_EQ(elf.error, "");
	EXPECT_FALSE(witness.has(elf))
	        << witness.what << ", which the flags given deny "
	        << "(ZQ_DENIED_WITNESSES names " << witness.name << ")";
}

INSTANTIATE_TEST_SUITE_P(
        Programs, Unhardened,
        testing::Combine(testing::ValuesIn(programs),
                         testing::ValuesIn(denied_witnesses())),
        Named());

// Whether the toolchain links a PIE only with text relocations, as sh4's
// start files make it: then the programs are not PIE.
bool pie_has_text_relocations()
{
	if (!build::hardened || *build::toolchain_pie_program == '\0')
		return false;
	Elf const probe = inspect(build::toolchain_pie_program);
	return probe.type == "DYN" && probe.text_relocations;
}

class NotPie : public testing::TestWithParam<Program>
{
};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(NotPie);

TEST_P(NotPie, WhereAPieHasTextRelocations)
{
	Elf const elf = inspect(GetParam().path);
	ASSERT_EQ(elf.error, "");
	EXPECT_EQ(elf.type, "EXEC");
	EXPECT_FALSE(elf.text_relocations);
}

INSTANTIATE_TEST_SUITE_P(
        Programs, NotPie,
        testing::ValuesIn(programs_where(pie_has_text_relocations())), Named());

bool has_guarded_frame(Program const &program)
{
	return program.guarded_frame;
}

// Only a program with a local whose address is taken has a frame to
// guard.
class Guarded : public testing::TestWithParam<Program>
{
};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Guarded);

// Whatever the build chose: where the toolchain's guarded probe calls a
// guard failure routine, a hardened program's guarded frame does too.
TEST_P(Guarded, FrameWhereTheToolchainCan)
{
	Names const undefined = calls_of(GetParam().object);
	ASSERT_EQ(undefined.error, "");
	EXPECT_TRUE(std::any_of(undefined.names.begin(), undefined.names.end(),
	                        [](std::string const &name) {
		                        return is_named(name,
		                                        build::guard_calls);
	                        }));
}

INSTANTIATE_TEST_SUITE_P(Programs, Guarded,
                         testing::ValuesIn(programs_where(
                                 build::hardened &&build::toolchain_guard,
                                 has_guarded_frame)),
                         Named());

bool has_no_guarded_frame(Program const &program)
{
	return !program.guarded_frame;
}

// And the other way: a program whose data is all static has no frame to
// guard, and calls no guard failure routine where the toolchain guards.
class Unguarded : public testing::TestWithParam<Program>
{
};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Unguarded);

TEST_P(Unguarded, CallsNoGuard)
{
	Names const undefined = calls_of(GetParam().object);
	ASSERT_EQ(undefined.error, "");
	for (auto const &name : undefined.names)
		EXPECT_FALSE(is_named(name, build::guard_calls))
		        << name << ": a frame holds an array, or a local "
		        << "whose address is taken, which its data should not";
}

INSTANTIATE_TEST_SUITE_P(Programs, Unguarded,
                         testing::ValuesIn(programs_where(
                                 build::hardened &&build::toolchain_guard &&
                                         !build::sanitized,
                                 has_no_guarded_frame)),
                         Named());

// And the other way, read as Guarded reads it: where the flags given deny
// the guard (-fno-stack-protector), the build keeps it denied, hardened or
// not, and a frame that would be guarded calls no guard failure routine,
// though it calls others (write), or nothing was read.
class Unprotected : public testing::TestWithParam<Program>
{
};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Unprotected);

TEST_P(Unprotected, FrameWhereTheFlagsDeny)
{
	Names const undefined = calls_of(GetParam().object);
	ASSERT_EQ(undefined.error, "");
	ASSERT_FALSE(undefined.names.empty())
	        << "nm's listing read, but no call";
	for (auto const &name : undefined.names)
		EXPECT_FALSE(is_named(name, build::guard_calls))
		        << name << ", which the flags given deny "
		        << "(ZQ_DENIED_WITNESSES names guard)";
}

INSTANTIATE_TEST_SUITE_P(Programs, Unprotected,
                         testing::ValuesIn(programs_where(denied("guard"),
                                                          has_guarded_frame)),
                         Named());

// Where the compiler marks its probe's code for IBT and SHSTK, the
// programs' own objects are marked, and their functions start with an
// end-branch.
class Marked : public testing::TestWithParam<Program>
{
};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Marked);

// The first instruction of each function that `objdump -d` shows, but
// the compiler's own pieces, named with a dot (main.cold), which no
// branch enters from elsewhere.
struct Entries {
	std::string error;
	std::map<std::string, std::string> first;
};

Entries entries(Listing const &l)
{
	Entries code{l.error, {}};
	std::string function;
	for (std::size_t i = 0; i < l.lines.size(); ++i) {
		std::vector<std::string> const &w = l.words[i];
		// "0000000000000000 <main>:" heads a function, and each of
		// its lines is "   0:\t<bytes>\t<instruction>" (llvm-objdump:
		// "0: <bytes>\t<instruction>").
		if (w.size() == 2 && starts_with(w[1], "<") &&
		    w[1].size() > 3 &&
		    w[1].compare(w[1].size() - 2, 2, ">:") == 0) {
			function = w[1].substr(1, w[1].size() - 3);
			continue;
		}
		std::string const &line = l.lines[i];
		bool const address =
		        !w.empty() && w[0].size() > 1 &&
		        w[0].find_first_not_of("0123456789abcdef") ==
		                w[0].size() - 1 &&
		        w[0].back() == ':';
		std::size_t const text =
		        address ? line.find('\t', line.find(':') + 2)
		                : std::string::npos;
		if (function.empty() || text == std::string::npos)
			continue;
		if (function.find('.') == std::string::npos) {
			std::istringstream instruction(line.substr(text + 1));
			instruction >> code.first[function];
		}
		function.clear();
	}
	if (code.error.empty() && code.first.empty())
		code.error = "objdump disassembled no function";
	return code;
}

TEST(ObjdumpCode, EachFunctionsFirstInstruction)
{
	using Firsts = std::map<std::string, std::string>;
	std::string const head = "\nzq.o:     file format elf64-x86-64\n\n\n"
	                         "Disassembly of section .text:\n\n";
	// clang-format off
	struct {
		char const *name;
		std::string text;
		Firsts first; // empty: an error
	} const cases[] = {
		{"gnu", head +
		 "0000000000000000 <_Z14zq_is_positivei>:\n"
		 "   0:\tf3 0f 1e fa          \tendbr64\n"
		 "   4:\t31 c0                \txor    %eax,%eax\n\n"
		 "0000000000000010 <main.cold>:\n"
		 "  10:\t0f 0b                \tud2\n\n"
		 "0000000000000020 <main>:\n"
		 "  20:\t55                   \tpush   %rbp\n",
		 {{"_Z14zq_is_positivei", "endbr64"}, {"main", "push"}}},
		{"llvm", head +
		 "0000000000000000 <main>:\n"
		 "       0: f3 0f 1e fa                  \tendbr64\n"
		 "       4: 48 83 ec 08                  \tsubq\t$8, %rsp\n",
		 {{"main", "endbr64"}}},
		{"no_code", head, {}},
	};
	// clang-format on
	for (auto const &c : cases) {
		Entries const code = entries(listing_of(c.text));
		EXPECT_EQ(code.error.empty(), !c.first.empty()) << c.name;
		EXPECT_EQ(code.first, c.first) << c.name;
	}
}

TEST_P(Marked, ForControlFlowProtection)
{
	Elf const elf = inspect(GetParam().object);
	ASSERT_EQ(elf.error, "");
	EXPECT_TRUE(marked_for_ibt_and_shstk(elf)) << elf.x86_features;
	Entries const code =
	        entries(list(build::objdump, {"-d", GetParam().object}));
	ASSERT_EQ(code.error, "");
	for (auto const &[function, instruction] : code.first)
		EXPECT_TRUE(is_named(instruction, build::end_branches))
		        << function << " begins with " << instruction;
}

INSTANTIATE_TEST_SUITE_P(Programs, Marked,
                         testing::ValuesIn(programs_where(
                                 build::hardened &&build::toolchain_cet_code)),
                         Named());

// And the other way, read as Marked reads it: where the flags given deny
// the marking (-fcf-protection=none), the objects have no IBT and SHSTK
// property, and no function of theirs starts with an end-branch.  Each
// program's main is among the functions read, or nothing was.
class Unmarked : public testing::TestWithParam<Program>
{
};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Unmarked);

TEST_P(Unmarked, WhereTheFlagsDeny)
{
	Elf const elf = inspect(GetParam().object);
	ASSERT_EQ(elf.error, "");
	EXPECT_FALSE(marked_for_ibt_and_shstk(elf))
	        << elf.x86_features << ", which the flags given deny "
	        << "(ZQ_DENIED_WITNESSES names cet_code)";
	Entries const code =
	        entries(list(build::objdump, {"-d", GetParam().object}));
	ASSERT_EQ(code.error, "");
	EXPECT_EQ(code.first.count("main"), 1U)
	        << "objdump's listing read, but not main";
	for (auto const &[function, instruction] : code.first)
		EXPECT_FALSE(is_named(instruction, build::end_branches))
		        << function << " begins with " << instruction
		        << ", which the flags given deny "
		        << "(ZQ_DENIED_WITNESSES names cet_code)";
}

INSTANTIATE_TEST_SUITE_P(Programs, Unmarked,
                         testing::ValuesIn(programs_where(denied("cet_code"))),
                         Named());

} // namespace
