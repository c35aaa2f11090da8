// SPDX-License-Identifier: ISC
// The built ELF executables as a distribution would inspect them: which
// libraries they load and their hardening, held to what the toolchain
// gives probe programs of its own, asked apart from the build's choices.
// Built for ELF builds alone.

#include "programs.h"
#include "run.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <map>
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
};

// What is between `open` and the `close` that follows it in `line`.
std::string between(std::string const &line, std::size_t open, char close)
{
	return line.substr(open, line.find(close, open) - open);
}

Elf inspect(char const *path)
{
	Elf elf;
	Listing const l =
	        list(build::readelf, {"-h", "-l", "-d", "-n", "-W", path});
	elf.error = l.error;
	for (std::size_t i = 0; i < l.lines.size(); ++i) {
		std::string const &line = l.lines[i];
		std::vector<std::string> const &w = l.words[i];
		if (w.empty())
			continue;
		if (w[0] == "Type:" && w.size() > 1)
			elf.type = w[1];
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
		if (w.size() >= 8 && w[1].rfind("0x", 0) == 0 &&
		    w[0].find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ_") ==
		            std::string::npos) {
			std::string flags = w[6];
			for (std::size_t j = 7; j + 1 < w.size(); ++j)
				flags += " " + w[j];
			elf.segments[w[0]] = flags;
		}
	}
	return elf;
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
// some platforms list too (glibc keeps the stack guard there on aarch64
// and mips); nothing at all where the build was asked to be static.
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

// A property of a linked program, and the probe program that the
// toolchain linked with that property asked for (empty where it could
// not), apart from the build's options.
struct Witness {
	char const *name;
	char const *probe;
	bool (*has)(Elf const &);
	char const *what;
};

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

// Whether `name` is one of `names`, or `text` holds one or all of them
// (nullptr-terminated, as build.h gives them).
bool is_named(std::string const &name, char const *const *names)
{
	for (; *names != nullptr; ++names)
		if (name == *names)
			return true;
	return false;
}

bool holds_any(std::string const &text, char const *const *names)
{
	for (; *names != nullptr; ++names)
		if (text.find(*names) != std::string::npos)
			return true;
	return false;
}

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

// The linker keeps the control-flow property only where every object in
// the link has it, the toolchain's start files included: the probe shows
// whether this toolchain can keep it at all.
// clang-format off
Witness const witnesses[] = {
	{"pie",         build::toolchain_pie_program,         is_pie,                   "position-independent, with no text relocation"},
	{"relro",       build::toolchain_relro_program,       has_relro,                "a GNU_RELRO segment"},
	{"bind_now",    build::toolchain_now_program,         binds_now,                "bound at start (full RELRO)"},
	{"noexecstack", build::toolchain_noexecstack_program, stack_not_executable,     "a stack that is not executable"},
	{"cet",         build::toolchain_cet_program,         marked_for_ibt_and_shstk, "marked for IBT and SHSTK"},
};
// clang-format on

// Whether the witness's probe was linked as the programs are (musl-gcc,
// for one, takes -static-pie and links a dynamic program) and has its
// property: else the toolchain does not give it.
bool gives(Witness const &witness)
{
	if (*witness.probe == '\0')
		return false;
	Elf const probe = inspect(witness.probe);
	bool const linked_alike =
	        build::static_link
	                ? probe.interpreter.empty() && probe.needed.empty()
	                : !probe.interpreter.empty();
	return probe.error.empty() && linked_alike && witness.has(probe);
}

// The witnesses that the toolchain gives.  A probe that readelf cannot
// read is kept, for its test to say so.
std::vector<Witness> given_witnesses()
{
	std::vector<Witness> given;
	if (!build::hardened)
		return given;
	for (auto const &witness : witnesses)
		if (gives(witness) || (*witness.probe != '\0' &&
		                       !inspect(witness.probe).error.empty()))
			given.push_back(witness);
	return given;
}

// Where the witness table knows the toolchain, each link witness that it
// names says yes: one that wrongly said "cannot" would excuse the
// programs.  The compile witnesses are held to it at configuration.
TEST(Witnesses, SayYesWhereTheTableSays)
{
	if (!build::known_toolchain)
		GTEST_SKIP() << "the toolchain is not in the witness table";
	for (auto const &witness : witnesses) {
		if (is_named(witness.name, build::expected_witnesses)) {
			EXPECT_TRUE(gives(witness))
			        << witness.name << ": the toolchain gives "
			        << witness.what << ", but its probe has not";
		}
	}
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
	Elf const probe = inspect(witness.probe);
	ASSERT_EQ(probe.error, "");
	Elf const elf = inspect(program.path);
	ASSERT_EQ(elf.error, "");
	EXPECT_TRUE(witness.has(elf)) << "not " << witness.what;
}

INSTANTIATE_TEST_SUITE_P(Programs, Hardened,
                         testing::Combine(testing::ValuesIn(programs),
                                          testing::ValuesIn(given_witnesses())),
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
	Listing const l = list(build::nm, {"-P", "-u", GetParam().object});
	ASSERT_EQ(l.error, "");
	EXPECT_TRUE(std::any_of(
	        l.words.begin(), l.words.end(),
	        [](std::vector<std::string> const &w) {
		        return !w.empty() && is_named(w[0], build::guard_calls);
	        }));
}

INSTANTIATE_TEST_SUITE_P(Programs, Guarded,
                         testing::ValuesIn(programs_where(
                                 build::hardened &&build::toolchain_guards,
                                 has_guarded_frame)),
                         Named());

// Where the compiler marks its probe's code for IBT and SHSTK, the
// programs' own objects are marked, and their functions start with an
// end-branch.
class Marked : public testing::TestWithParam<Program>
{
};
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(Marked);

TEST_P(Marked, ForControlFlowProtection)
{
	Elf const elf = inspect(GetParam().object);
	ASSERT_EQ(elf.error, "");
	EXPECT_TRUE(marked_for_ibt_and_shstk(elf)) << elf.x86_features;
	Listing const code = list(build::objdump, {"-d", GetParam().object});
	ASSERT_EQ(code.error, "");
	EXPECT_TRUE(std::any_of(code.lines.begin(), code.lines.end(),
	                        [](std::string const &line) {
		                        return holds_any(line,
		                                         build::end_branches);
	                        }));
}

INSTANTIATE_TEST_SUITE_P(Programs, Marked,
                         testing::ValuesIn(programs_where(
                                 build::hardened &&build::toolchain_cet)),
                         Named());

} // namespace
