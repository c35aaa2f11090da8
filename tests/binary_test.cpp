// SPDX-License-Identifier: ISC
// The built executables as a distribution would inspect them: which
// libraries they load, what their own code calls, and their hardening,
// both as the build promises it and as the toolchain can give it.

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
// and mips).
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
	EXPECT_EQ(elf.interpreter, "");
#else
	EXPECT_NE(elf.interpreter, "");
	EXPECT_EQ(std::count_if(elf.needed.begin(), elf.needed.end(),
	                        is_c_library),
	          1);
	for (auto const &name : elf.needed)
		EXPECT_TRUE(is_c_library(name) || name == elf.interpreter)
		        << name << " beside the loader " << elf.interpreter;
#endif
}

TEST_P(Built, IsHardenedAsPromised)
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
#ifdef ZQ_PROMISED_RELRO
	EXPECT_EQ(elf.segments.count("GNU_RELRO"), 1U);
#endif
#ifdef ZQ_PROMISED_BIND_NOW
	// Without a dynamic section (static, not PIE) nothing is bound late.
	if (elf.segments.count("DYNAMIC") != 0) {
		EXPECT_TRUE(elf.bind_now) << "RELRO is only partial";
	}
#endif
#ifdef ZQ_PROMISED_NOEXECSTACK
	EXPECT_EQ(elf.segments["GNU_STACK"], "RW") << "stack may be executable";
#endif
}

// Whatever the build chose: where the toolchain links position-independent
// programs, hardened ones are.
TEST_P(Built, IsPositionIndependentWhereTheToolchainCan)
{
#if !defined(ZQ_PROMISED_HARDENED)
	GTEST_SKIP() << "built with ZQ_HARDENING=OFF";
#elif !defined(ZQ_TOOLCHAIN_PIE_PROGRAM)
	GTEST_SKIP() << "the toolchain links no position-independent program "
	                "(-pie, or -static-pie when static, failed)";
#else
	Elf const probe = inspect(ZQ_TOOLCHAIN_PIE_PROGRAM);
	if (!probe.skip_reason.empty())
		GTEST_SKIP() << probe.skip_reason;
#ifdef ZQ_PROMISED_STATIC
	bool const linked = probe.interpreter.empty() && probe.needed.empty();
#else
	bool const linked = !probe.interpreter.empty();
#endif
	if (probe.type != "DYN" || !linked)
		GTEST_SKIP() << "-pie (-static-pie when static) links no such "
		                "program here";
	EXPECT_EQ(inspect(GetParam().path).type, "DYN")
	        << "not position-independent";
#endif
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

[[maybe_unused]] bool is_stack_guard(std::string const &name)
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

[[maybe_unused]] bool is_sanitizer(std::string const &name)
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
#ifdef ZQ_PROMISED_STACK_PROTECTOR
		allowed = allowed || is_stack_guard(name);
#endif
#ifdef ZQ_PROMISED_SANITIZED
		allowed = allowed || is_sanitizer(name);
#endif
		EXPECT_TRUE(allowed) << name;
	}
}

// Whatever the build chose: where the toolchain guards a frame without a
// diagnostic, a hardened program's guarded frame carries the guard.
TEST_P(Built, GuardsItsFrameWhereTheToolchainCan)
{
#if !defined(ZQ_PROMISED_HARDENED)
	GTEST_SKIP() << "built with ZQ_HARDENING=OFF";
#elif !defined(ZQ_TOOLCHAIN_GUARDS)
	GTEST_SKIP() << "the toolchain has no stack protector";
#elif defined(ZQ_TESTED_WINDOWS)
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

INSTANTIATE_TEST_SUITE_P(Programs, Built, testing::ValuesIn(programs),
                         [](testing::TestParamInfo<Program> const &param) {
	                         return std::string(param.param.name);
                         });

} // namespace
