// SPDX-License-Identifier: ISC
// The built executables as a distribution would inspect them: the machine
// they are for, which libraries they load, what their own code calls, and
// their hardening, held to what the toolchain gives its own probes.

#include "programs.h"
#include "run.h"

#include <algorithm>
#include <cctype>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

namespace
{

struct Elf {
	std::string skip_reason;
	std::string type;        // EXEC or DYN
	std::string interpreter; // the loader's file name, without its folder
	std::vector<std::string> needed;
	std::map<std::string, std::string> segments; // type to flags: RW, R E
	bool bind_now = false;
	std::string x86_features; // from the property note: "IBT, SHSTK"
};

Elf inspect(char const *path)
{
	Elf elf;
#if !defined(__linux__) || defined(ZQ_TESTED_WINDOWS)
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
		auto const interpreter = line.find("program interpreter: ");
		if (interpreter != std::string::npos) {
			std::string const loader =
			        line.substr(interpreter + 21,
			                    line.rfind(']') - interpreter - 21);
			elf.interpreter = loader.substr(loader.rfind('/') + 1);
		}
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

// One C library, and beside it at most the program's own loader, which
// some platforms list too (glibc keeps the stack guard there on aarch64
// and mips); nothing at all where the build was asked to be static.
TEST_P(Built, LoadsOnlyTheCLibrary)
{
	if (ZQ_SANITIZED)
		GTEST_SKIP()
		        << "a sanitized build loads the sanitizer runtimes";
	Elf const elf = inspect(GetParam().path);
	if (!elf.skip_reason.empty())
		GTEST_SKIP() << elf.skip_reason;
	if (ZQ_STATIC) {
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

// A property of a linked program, and the probe program that the
// toolchain linked with that property asked for (empty where it could
// not), apart from the build's options.
struct Witness {
	char const *name;
	char const *probe;
	bool (*has)(Elf const &);
	char const *what;
};

void PrintTo(Witness const &witness, std::ostream *os)
{
	*os << witness.name;
}

bool is_pie(Elf const &elf)
{
	return elf.type == "DYN";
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

bool marked_for_ibt_and_shstk(Elf const &elf)
{
	return elf.x86_features.find("IBT") != std::string::npos &&
	       elf.x86_features.find("SHSTK") != std::string::npos;
}

// The linker keeps the control-flow property only where every object in
// the link has it, the toolchain's start files included: the probe shows
// whether this toolchain can keep it at all.
Witness const witnesses[] = {
        {"pie", ZQ_TOOLCHAIN_PIE_PROGRAM, is_pie, "position-independent"},
        {"relro", ZQ_TOOLCHAIN_RELRO_PROGRAM, has_relro, "a GNU_RELRO segment"},
        {"bind_now", ZQ_TOOLCHAIN_NOW_PROGRAM, binds_now,
         "bound at start (full RELRO)"},
        {"noexecstack", ZQ_TOOLCHAIN_NOEXECSTACK_PROGRAM, stack_not_executable,
         "a stack that is not executable"},
        {"cet", ZQ_TOOLCHAIN_CET_PROGRAM, marked_for_ibt_and_shstk,
         "marked for IBT and SHSTK"},
};

using Case = std::tuple<Program, Witness>;

class Hardened : public testing::TestWithParam<Case>
{
};

// Whatever the build chose: what the toolchain gives a probe program, a
// hardened program has.
TEST_P(Hardened, HasWhatTheToolchainGives)
{
	auto const &[program, witness] = GetParam();
	if (!ZQ_HARDENED)
		GTEST_SKIP() << "built with ZQ_HARDENING=OFF";
	if (*witness.probe == '\0')
		GTEST_SKIP() << "the toolchain links no program with this "
		                "asked for";
	Elf const probe = inspect(witness.probe);
	if (!probe.skip_reason.empty())
		GTEST_SKIP() << probe.skip_reason;
	// musl-gcc, for one, takes -static-pie and links a dynamic program.
	bool const linked_alike =
	        ZQ_STATIC ? probe.interpreter.empty() && probe.needed.empty()
	                  : !probe.interpreter.empty();
	if (!linked_alike)
		GTEST_SKIP() << "the probe is not linked as the programs are";
	if (!witness.has(probe))
		GTEST_SKIP() << "the toolchain gives no probe this: "
		             << witness.what;
	Elf const elf = inspect(program.path);
	ASSERT_EQ(elf.skip_reason, "");
	EXPECT_TRUE(witness.has(elf)) << "not " << witness.what;
}

INSTANTIATE_TEST_SUITE_P(Programs, Hardened,
                         testing::Combine(testing::ValuesIn(programs),
                                          testing::ValuesIn(witnesses)),
                         [](testing::TestParamInfo<Case> const &param) {
	                         return std::string(
	                                        std::get<0>(param.param).name) +
	                                "_" + std::get<1>(param.param).name;
                         });

// The symbols that an object file leaves for the link to supply.
struct Undefined {
	std::string skip_reason;
	std::vector<std::string> names;
};

Undefined undefined_symbols(char const *object)
{
	Undefined undefined;
#ifndef ZQ_NM
	(void)object;
	undefined.skip_reason = "nm was not found when the build was set up";
#else
	Outcome const o = run(
	        ZQ_NM,
	        {{"-P", "-u", object}, Environment::inherited, Output::pipe});
	if (o.exit_status != 0) {
		undefined.skip_reason = "nm failed: " + o.err;
		return undefined;
	}
	// "name U", where some targets have a symbol without a name.
	std::istringstream lines(o.out);
	for (std::string line; std::getline(lines, line);)
		if (line.find(" U") != std::string::npos)
			undefined.names.push_back(
			        line.substr(0, line.rfind(" U")));
#endif
	return undefined;
}

bool is_stack_guard(std::string const &name)
{
	return name == "__stack_chk_fail" || name == "__stack_chk_fail_local" ||
	       name == "__stack_chk_guard";
}

// Symbols that the linker itself defines for position-independent code.
bool is_linker_made(std::string const &name)
{
	return name.empty() || name == "_GLOBAL_OFFSET_TABLE_" ||
	       name == ".TOC." || name == "_gp_disp" ||
	       name == "__gnu_local_gp";
}

bool is_sanitizer(std::string const &name)
{
	return starts_with(name, "__asan_") || starts_with(name, "__ubsan_") ||
	       starts_with(name, "__sanitizer_");
}

// Whatever the link mode: stdio, getenv or any other call of the C library
// shows here, in the program's own object, before the link hides it.
TEST_P(Built, OwnCodeCallsNothingButWrite)
{
	Undefined const undefined = undefined_symbols(GetParam().object);
	if (!undefined.skip_reason.empty())
		GTEST_SKIP() << undefined.skip_reason;
	EXPECT_NE(std::find(undefined.names.begin(), undefined.names.end(),
	                    "write"),
	          undefined.names.end());
	for (auto const &name : undefined.names) {
		bool allowed = name == "write" || is_linker_made(name);
#ifdef ZQ_TESTED_WINDOWS
		// MinGW's main first runs the constructors through __main.
		allowed = allowed || name == "__main";
#endif
		allowed = allowed || (ZQ_HARDENED && is_stack_guard(name)) ||
		          (ZQ_SANITIZED && is_sanitizer(name));
		EXPECT_TRUE(allowed) << name;
	}
}

// Whatever the build chose: where the toolchain guards a frame without a
// diagnostic, a hardened program's guarded frame carries the guard.
TEST_P(Built, GuardsItsFrameWhereTheToolchainCan)
{
	if (!ZQ_HARDENED)
		GTEST_SKIP() << "built with ZQ_HARDENING=OFF";
	if (!ZQ_TOOLCHAIN_GUARDS)
		GTEST_SKIP() << "the toolchain has no stack protector";
#if defined(ZQ_TESTED_WINDOWS)
	GTEST_SKIP() << "MinGW-w64's stack protector needs libssp-0.dll, or "
	                "linked statically ADVAPI32.dll, which the programs "
	                "go without";
#else
	if (!GetParam().guarded_frame)
		GTEST_SKIP() << "no local of this program's has its address "
		                "taken: there is no frame to guard";
	Undefined const undefined = undefined_symbols(GetParam().object);
	if (!undefined.skip_reason.empty())
		GTEST_SKIP() << undefined.skip_reason;
	EXPECT_TRUE(std::any_of(undefined.names.begin(), undefined.names.end(),
	                        [](std::string const &name) {
		                        return name == "__stack_chk_fail" ||
		                               name == "__stack_chk_fail_local";
	                        }));
#endif
}

// Where the compiler marks code for IBT and SHSTK, the programs' own
// objects are marked, and their functions start with an end-branch.
TEST_P(Built, OwnCodeIsMarkedForControlFlow)
{
	if (!ZQ_HARDENED)
		GTEST_SKIP() << "built with ZQ_HARDENING=OFF";
	if (!ZQ_TOOLCHAIN_CET)
		GTEST_SKIP() << "the compiler marks no code with "
		                "-fcf-protection=full (not x86)";
	Elf const elf = inspect(GetParam().object);
	if (!elf.skip_reason.empty())
		GTEST_SKIP() << elf.skip_reason;
	EXPECT_TRUE(marked_for_ibt_and_shstk(elf)) << elf.x86_features;
#ifndef ZQ_OBJDUMP
	GTEST_SKIP() << "objdump was not found when the build was set up";
#else
	Outcome const o = run(ZQ_OBJDUMP, {{"-d", GetParam().object},
	                                   Environment::inherited,
	                                   Output::pipe});
	ASSERT_EQ(o.exit_status, 0) << o.err;
	EXPECT_TRUE(o.out.find("endbr64") != std::string::npos ||
	            o.out.find("endbr32") != std::string::npos);
#endif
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

// The machine of a target, by the first word of its triple or by the name
// that uname gives it, and whether the triple names Windows.
bool machine_for(std::string const &target, Machine *machine)
{
	struct Entry {
		char const *cpu;
		Machine elf;
	};
	// clang-format off
	static Entry const machines[] = {
		{"x86_64",      {"ELF", 62, 64, false}},
		{"amd64",       {"ELF", 62, 64, false}},
		{"i386",        {"ELF", 3, 32, false}},
		{"i486",        {"ELF", 3, 32, false}},
		{"i586",        {"ELF", 3, 32, false}},
		{"i686",        {"ELF", 3, 32, false}},
		{"aarch64",     {"ELF", 183, 64, false}},
		{"arm",         {"ELF", 40, 32, false}},
		{"riscv64",     {"ELF", 243, 64, false}},
		{"powerpc64le", {"ELF", 21, 64, false}},
		{"ppc64le",     {"ELF", 21, 64, false}},
		{"powerpc64",   {"ELF", 21, 64, true}},
		{"ppc64",       {"ELF", 21, 64, true}},
		{"s390x",       {"ELF", 22, 64, true}},
		{"mips64el",    {"ELF", 8, 64, false}},
		{"mips",        {"ELF", 8, 32, true}},
		{"mipsel",      {"ELF", 8, 32, false}},
		{"sparc64",     {"ELF", 43, 64, true}},
		{"m68k",        {"ELF", 4, 32, true}},
		{"alpha",       {"ELF", 0x9026, 64, false}},
		{"hppa",        {"ELF", 15, 32, true}},
	};
	// clang-format on
	std::string const cpu = target.substr(0, target.find('-'));
	std::string system = target.substr(cpu.size());
	for (auto &c : system)
		c = static_cast<char>(
		        std::tolower(static_cast<unsigned char>(c)));
	bool const windows = system.find("mingw") != std::string::npos ||
	                     system.find("windows") != std::string::npos ||
	                     system.find("msys") != std::string::npos;
	for (auto const &entry : machines)
		if (cpu == entry.cpu) {
			*machine = entry.elf;
			if (windows) {
				if (entry.elf.number != 62 &&
				    entry.elf.number != 3)
					return false;
				*machine = entry.elf.number == 62
				                   ? Machine{"PE", 0x8664, 64,
				                             false}
				                   : Machine{"PE", 0x14c, 32,
				                             false};
			}
			return true;
		}
	return false;
}

// The machine that an executable's own header names, read byte by byte.
Machine machine_of(char const *path, std::string *error)
{
	std::ifstream file(path, std::ios::binary);
	std::string const header((std::istreambuf_iterator<char>(file)),
	                         std::istreambuf_iterator<char>());
	auto const byte = [&](std::size_t at) {
		return at < header.size()
		               ? static_cast<unsigned>(
		                         static_cast<unsigned char>(header[at]))
		               : 0U;
	};
	if (header.compare(0, 4,
	                   "\x7f"
	                   "ELF") == 0) {
		bool const big = byte(5) == 2;
		unsigned const number = big ? byte(18) << 8 | byte(19)
		                            : byte(19) << 8 | byte(18);
		return {"ELF", number, byte(4) == 2 ? 64 : 32, big};
	}
	if (header.compare(0, 2, "MZ") == 0) {
		std::size_t const pe = byte(0x3c) | byte(0x3d) << 8 |
		                       byte(0x3e) << 16 | byte(0x3f) << 24;
		if (pe + 26 <= header.size() &&
		    header.compare(pe, 4, std::string("PE\0\0", 4)) == 0) {
			unsigned const number = byte(pe + 4) | byte(pe + 5)
			                                               << 8;
			// The optional header's magic: PE32+ for 64 bits.
			unsigned const magic = byte(pe + 24) | byte(pe + 25)
			                                               << 8;
			return {"PE", number, magic == 0x20b ? 64 : 32, false};
		}
	}
	*error = "neither an ELF nor a PE executable";
	return {"", 0, 0, false};
}

TEST(Machines, HeadersAreReadAsWritten)
{
	Machine m{};
	ASSERT_TRUE(machine_for("mips-linux-gnu", &m));
	EXPECT_EQ(m, (Machine{"ELF", 8, 32, true}));
	ASSERT_TRUE(machine_for("x86_64-w64-mingw32", &m));
	EXPECT_EQ(m, (Machine{"PE", 0x8664, 64, false}));
	EXPECT_FALSE(machine_for("vax-linux-gnu", &m));
}

// A lane whose toolchain was never applied builds for the host, and
// would pass every other test.
TEST_P(Built, IsForTheDeclaredMachine)
{
	Machine declared{};
	ASSERT_TRUE(machine_for(ZQ_DECLARED_TARGET, &declared))
	        << "no machine known for " << ZQ_DECLARED_TARGET
	        << ": add it to the table";
	std::string error;
	Machine const built = machine_of(GetParam().path, &error);
	ASSERT_EQ(error, "");
	EXPECT_EQ(built, declared) << "declared: " << ZQ_DECLARED_TARGET;
}

INSTANTIATE_TEST_SUITE_P(Programs, Built, testing::ValuesIn(programs),
                         [](testing::TestParamInfo<Program> const &param) {
	                         return std::string(param.param.name);
                         });

} // namespace
