// SPDX-License-Identifier: ISC
// A Windows build's executables, as Windows loads them and as wine's relay
// trace shows them run: what they import, how they are hardened and dated,
// and the WriteFile calls of their own code.  Built for Windows builds
// alone.

#include "build.h"
#include "programs.h"
#include "run.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <ctime>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <time.h>
#include <tuple>
#include <vector>

namespace
{

struct Pe {
	std::string error; // why objdump could not read it
	unsigned long long image_size = 0;
	unsigned long dll_characteristics = 0;
	long long time_stamp = -1; // -1 where objdump shows none
	std::map<std::string, std::vector<std::string>> imports; // DLL to names
};

// objdump shows the file header's stamp as ctime() does, in local time:
// the words after "Time/Date", read back the same way.
long long stamp_of(std::vector<std::string> const &words)
{
	std::string shown;
	for (std::size_t i = 1; i < words.size(); ++i)
		shown += (i > 1 ? " " : "") + words[i];
	std::tm tm{};
	tm.tm_isdst = -1;
	if (strptime(shown.c_str(), "%a %b %d %H:%M:%S %Y", &tm) == nullptr)
		return -1;
	return static_cast<long long>(std::mktime(&tm));
}

// What `objdump -p` shows of an executable.  Each DLL's imports are
// columns under a heading that names them: binutils 2.44 has an ordinal
// column before the hint that older ones share with the ordinal.
Pe read_pe(Listing const &l)
{
	Pe pe;
	pe.error = l.error;
	std::string dll;
	std::size_t name_at = 0; // the column of the imported names
	bool characteristics = false;
	for (std::size_t i = 0; i < l.lines.size() && pe.error.empty(); ++i) {
		std::vector<std::string> const &w = l.words[i];
		if (w.empty()) {
			dll.clear();
			name_at = 0;
			continue;
		}
		if (w[0] == "SizeOfImage" && w.size() > 1)
			pe.image_size = std::stoull(w[1], nullptr, 16);
		if (w[0] == "Time/Date")
			pe.time_stamp = stamp_of(w);
		if (w[0] == "DllCharacteristics" && w.size() > 1) {
			pe.dll_characteristics = std::stoul(w[1], nullptr, 16);
			characteristics = true;
		}
		if (l.lines[i].find("DLL Name: ") != std::string::npos) {
			dll = lower(w.back());
			pe.imports[dll];
		} else if (!dll.empty() && w[0] == "vma:") {
			name_at = static_cast<std::size_t>(
			        std::find(w.begin(), w.end(), "Member-Name") -
			        w.begin());
			if (name_at == w.size())
				pe.error = "no column of names: " + l.lines[i];
		} else if (!dll.empty()) {
			if (name_at == 0 || w.size() <= name_at)
				pe.error = "not an import: " + l.lines[i];
			else
				pe.imports[dll].push_back(w[name_at]);
		}
	}
	bool const any =
	        std::any_of(pe.imports.begin(), pe.imports.end(),
	                    [](auto const &i) { return !i.second.empty(); });
	if (pe.error.empty() &&
	    (!any || pe.image_size == 0 || !characteristics))
		pe.error = "objdump showed no imported function, image size or "
		           "DLL characteristics";
	return pe;
}

Pe inspect(char const *path)
{
	return read_pe(list(build::objdump, {"-p", path}));
}

TEST(ObjdumpImports, AreReadInEitherLayout)
{
	// clang-format off
	struct {
		char const *name;
		char const *text;
		std::vector<std::string> kernel32; // empty: an error
	} const cases[] = {
		{"binutils_2_40",
		 "SizeOfImage\t\t00024000\nDllCharacteristics\t00000160\n\n"
		 "\tDLL Name: KERNEL32.dll\n"
		 "\tvma:  Hint/Ord Member-Name Bound-To\n"
		 "\t82b0\t  292  DeleteCriticalSection\n"
		 "\t82c8\t  1525  WriteFile\n\n"
		 "\tDLL Name: msvcrt.dll\n"
		 "\tvma:  Hint/Ord Member-Name Bound-To\n"
		 "\t83ae\t  146  __getmainargs\n",
		 {"DeleteCriticalSection", "WriteFile"}},
		{"binutils_2_44",
		 "SizeOfImage\t\t00024000\nDllCharacteristics\t00000160\n\n"
		 "\tDLL Name: KERNEL32.dll\n"
		 "\tvma:     Ordinal  Hint  Member-Name  Bound-To\n"
		 "\t00008178  <none>  0124  DeleteCriticalSection\n"
		 "\t000081a8  <none>  05f5  WriteFile\n\n"
		 "\tDLL Name: msvcrt.dll\n"
		 "\tvma:     Ordinal  Hint  Member-Name  Bound-To\n"
		 "\t000081e8  <none>  0092  __getmainargs\n",
		 {"DeleteCriticalSection", "WriteFile"}},
		{"no_imports",
		 "SizeOfImage\t\t00024000\nDllCharacteristics\t00000160\n",
		 {}},
		{"unknown_layout",
		 "SizeOfImage\t\t00024000\nDllCharacteristics\t00000160\n\n"
		 "\tDLL Name: KERNEL32.dll\n"
		 "\tvma:  Hint Name\n"
		 "\t82c8\t  1525  WriteFile\n",
		 {}},
	};
	// clang-format on
	for (auto const &c : cases) {
		Pe const pe = read_pe(listing_of(c.text));
		if (c.kernel32.empty()) {
			EXPECT_NE(pe.error, "") << c.name;
			continue;
		}
		ASSERT_EQ(pe.error, "") << c.name;
		EXPECT_EQ(pe.image_size, 0x24000U) << c.name;
		EXPECT_EQ(pe.dll_characteristics, 0x160U) << c.name;
		EXPECT_EQ(pe.imports.at("kernel32.dll"), c.kernel32) << c.name;
		EXPECT_EQ(pe.imports.at("msvcrt.dll"),
		          std::vector<std::string>{"__getmainargs"})
		        << c.name;
	}
}

bool is_c_runtime(std::string const &dll)
{
	return dll == "msvcrt.dll" || dll == "ucrtbase.dll" ||
	       starts_with(dll, "api-ms-win-crt-");
}

class Windows : public testing::TestWithParam<Program>
{
};

// No libssp, libgcc, libstdc++ or winpthread DLL: a Windows machine has
// none of them.
TEST_P(Windows, ImportsOnlyKernel32AndTheCRuntime)
{
	Pe const pe = inspect(GetParam().path);
	ASSERT_EQ(pe.error, "");
	EXPECT_EQ(pe.imports.count("kernel32.dll"), 1U);
	EXPECT_TRUE(std::any_of(
	        pe.imports.begin(), pe.imports.end(),
	        [](auto const &i) { return is_c_runtime(i.first); }));
	for (auto const &import : pe.imports)
		EXPECT_TRUE(import.first == "kernel32.dll" ||
		            is_c_runtime(import.first))
		        << import.first;
}

// The C runtime's write() is in text mode: the program's own must be the
// one that is bound.
TEST_P(Windows, TakesWriteFromItsOwnLayer)
{
	Pe const pe = inspect(GetParam().path);
	ASSERT_EQ(pe.error, "");
	for (auto const &[dll, names] : pe.imports)
		for (auto const &name : names)
			EXPECT_TRUE(name != "write" && name != "_write")
			        << dll << " " << name;
	auto const &kernel32 = pe.imports.at("kernel32.dll");
	EXPECT_NE(std::find(kernel32.begin(), kernel32.end(), "WriteFile"),
	          kernel32.end());
}

TEST_P(Windows, HasAslrAndDep)
{
	Pe const pe = inspect(GetParam().path);
	ASSERT_EQ(pe.error, "");
	EXPECT_NE(pe.dll_characteristics & 0x20U, 0U) << "no HIGH_ENTROPY_VA";
	EXPECT_NE(pe.dll_characteristics & 0x40U, 0U) << "no DYNAMIC_BASE";
	EXPECT_NE(pe.dll_characteristics & 0x100U, 0U) << "no NX_COMPAT";
}

TEST(TimeDate, IsReadAsObjdumpShowsIt)
{
	static std::time_t const stamps[] = {0, 1700000000, 4102444800};
	for (std::time_t const stamp : stamps) {
		std::istringstream shown(std::ctime(&stamp));
		std::vector<std::string> words{"Time/Date"};
		for (std::string word; shown >> word;)
			words.push_back(word);
		EXPECT_EQ(stamp_of(words), stamp) << shown.str();
	}
	EXPECT_EQ(stamp_of({"Time/Date"}), -1);
}

// The link's own time would make every build's bytes differ: the header
// carries 0, or SOURCE_DATE_EPOCH where the build is given one.
TEST_P(Windows, CarriesNoLinkTime)
{
	Pe const pe = inspect(GetParam().path);
	ASSERT_EQ(pe.error, "");
	ASSERT_NE(pe.time_stamp, -1) << "objdump -p shows no Time/Date";
	char const *epoch = std::getenv("SOURCE_DATE_EPOCH");
	EXPECT_TRUE(pe.time_stamp == 0 ||
	            (epoch != nullptr &&
	             pe.time_stamp == std::strtoll(epoch, nullptr, 10)))
	        << pe.time_stamp;
}

// The C runtime that MinGW-w64's headers were made for, as they say
// (_UCRT): UCRT's api-ms-win-crt-* set, else msvcrt.dll.
bool is_the_headers_runtime(std::string const &dll)
{
	return build::toolchain_ucrt ? starts_with(dll, "api-ms-win-crt-")
	                             : dll == "msvcrt.dll";
}

// One C runtime, the headers' own: a second beside it would bring a heap
// and a table of descriptors of its own.
TEST_P(Windows, ImportsTheCRuntimeOfItsHeaders)
{
	Pe const pe = inspect(GetParam().path);
	ASSERT_EQ(pe.error, "");
	EXPECT_TRUE(std::any_of(
	        pe.imports.begin(), pe.imports.end(),
	        [](auto const &i) { return is_the_headers_runtime(i.first); }));
	for (auto const &import : pe.imports)
		EXPECT_TRUE(!is_c_runtime(import.first) ||
		            is_the_headers_runtime(import.first))
		        << import.first;
}

// Every function that the programs import, by C runtime (as the headers
// say) and by DLL: the write layer's calls, and those of MinGW-w64's
// start-up, which the compiler does not change (gcc and clang alike).
// Anything more is a call that no one asked for.
enum class First : std::uint8_t { any, kernel32, runtime };

struct Imported {
	char const *runtime; // "msvcrt", "ucrt", or "any"
	int mingw_before;    // only before this MinGW-w64 version; 0: any
	First first;         // only where the link names this DLL first
	char const *dll;
	std::vector<std::string> names;
};

// clang-format off
Imported const imported[] = {
	// The write layer: the standard output handle, WriteFile, and errno.
	{"any",    0,  First::any,      "kernel32.dll", {"GetLastError", "GetStdHandle", "WriteFile"}},
	{"msvcrt", 0,  First::any,      "msvcrt.dll", {"_errno"}},
	{"ucrt",   0,  First::any,      "api-ms-win-crt-runtime-l1-1-0.dll", {"_errno"}},
	// The start-up: its locks, the pseudo-relocations, and the handler
	// of its unwind tables.
	{"any",    0,  First::any,      "kernel32.dll", {"DeleteCriticalSection", "EnterCriticalSection", "GetLastError", "InitializeCriticalSection", "LeaveCriticalSection", "SetUnhandledExceptionFilter", "Sleep", "TlsGetValue", "VirtualProtect", "VirtualQuery"}},
	{"msvcrt", 0,  First::any,      "msvcrt.dll", {"__getmainargs", "__initenv", "__iob_func", "__set_app_type", "__setusermatherr", "_amsg_exit", "_cexit", "_commode", "_fmode", "_initterm", "_onexit", "abort", "calloc", "exit", "fprintf", "free", "fwrite", "malloc", "memcpy", "signal", "strlen", "strncmp", "vfprintf"}},
	{"ucrt",   0,  First::any,      "api-ms-win-crt-environment-l1-1-0.dll", {"__p__environ", "__p__wenviron"}},
	{"ucrt",   0,  First::any,      "api-ms-win-crt-heap-l1-1-0.dll", {"_set_new_mode", "calloc", "free", "malloc"}},
	{"ucrt",   0,  First::any,      "api-ms-win-crt-math-l1-1-0.dll", {"__setusermatherr"}},
	{"ucrt",   0,  First::any,      "api-ms-win-crt-private-l1-1-0.dll", {"memcpy"}},
	{"ucrt",   0,  First::any,      "api-ms-win-crt-runtime-l1-1-0.dll", {"_set_app_type", "__p___argc", "__p___argv", "__p___wargv", "_cexit", "_configure_narrow_argv", "_configure_wide_argv", "_crt_at_quick_exit", "_crt_atexit", "_exit", "_initialize_narrow_environment", "_initialize_wide_environment", "_initterm", "_set_invalid_parameter_handler", "abort", "exit", "signal"}},
	{"ucrt",   0,  First::any,      "api-ms-win-crt-stdio-l1-1-0.dll", {"__acrt_iob_func", "__p__commode", "__p__fmode", "__stdio_common_vfprintf", "__stdio_common_vfwprintf", "fwrite"}},
	{"ucrt",   0,  First::any,      "api-ms-win-crt-string-l1-1-0.dll", {"strlen", "strncmp"}},
	{"ucrt",   0,  First::any,      "api-ms-win-crt-time-l1-1-0.dll", {"__daylight", "__timezone", "__tzname", "_tzset"}},
	// In KERNEL32's import library and the C runtime's alike: the one
	// that the link names first binds it.  CMake's Windows platform
	// names KERNEL32 among its standard libraries; its MSYS one does not.
	{"any",    0,  First::kernel32, "kernel32.dll", {"__C_specific_handler"}},
	{"msvcrt", 0,  First::runtime,  "msvcrt.dll", {"__C_specific_handler"}},
	{"ucrt",   0,  First::runtime,  "api-ms-win-crt-private-l1-1-0.dll", {"__C_specific_handler"}},
	// MinGW-w64 10 (Debian 12) reads the command line from the start-up
	// information; 12 (Debian 13) no longer does.
	{"msvcrt", 12, First::any,      "kernel32.dll", {"GetStartupInfoA"}},
	{"msvcrt", 12, First::any,      "msvcrt.dll", {"_acmdln"}},
};
// clang-format on

using Imports = std::map<std::string, std::set<std::string>>;

// What the table says a program imports with this runtime and version,
// linked with KERNEL32 named first or not.
Imports expected_imports(bool ucrt, int mingw_major, bool kernel32_first)
{
	Imports imports;
	First const first = kernel32_first ? First::kernel32 : First::runtime;
	for (auto const &row : imported) {
		std::string const runtime = row.runtime;
		if ((runtime == "any" ||
		     runtime == (ucrt ? "ucrt" : "msvcrt")) &&
		    (row.mingw_before == 0 || mingw_major < row.mingw_before) &&
		    (row.first == First::any || row.first == first))
			imports[row.dll].insert(row.names.begin(),
			                        row.names.end());
	}
	return imports;
}

TEST(ImportTable, ListsEachRuntimesOwn)
{
	Imports const old = expected_imports(false, 10, true);
	Imports const msvcrt = expected_imports(false, 12, true);
	Imports const msys = expected_imports(false, 12, false);
	Imports const ucrt = expected_imports(true, 12, true);
	EXPECT_EQ(old.at("kernel32.dll").count("GetStartupInfoA"), 1U);
	EXPECT_EQ(msvcrt.at("kernel32.dll").count("GetStartupInfoA"), 0U);
	EXPECT_EQ(msvcrt.size(), 2U);
	EXPECT_EQ(msvcrt.at("kernel32.dll").count("__C_specific_handler"), 1U);
	EXPECT_EQ(msvcrt.at("msvcrt.dll").count("__C_specific_handler"), 0U);
	EXPECT_EQ(msys.at("kernel32.dll").count("__C_specific_handler"), 0U);
	EXPECT_EQ(msys.at("msvcrt.dll").count("__C_specific_handler"), 1U);
	EXPECT_EQ(ucrt.count("msvcrt.dll"), 0U);
	EXPECT_EQ(ucrt.at("api-ms-win-crt-runtime-l1-1-0.dll").count("_errno"),
	          1U);
	EXPECT_EQ(ucrt.at("kernel32.dll"), msvcrt.at("kernel32.dll"));
}

// Exactly what the table lists for the headers' runtime: one function
// more, of KERNEL32 or of the C runtime, fails.
TEST_P(Windows, ImportsExactlyWhatTheLayerAndStartUpCall)
{
	ASSERT_NE(build::toolchain_mingw_major, 0)
	        << "the build saw no MinGW-w64 version in its headers";
	Pe const pe = inspect(GetParam().path);
	ASSERT_EQ(pe.error, "");
	Imports seen;
	for (auto const &[dll, names] : pe.imports)
		seen[dll].insert(names.begin(), names.end());
	EXPECT_EQ(seen, expected_imports(build::toolchain_ucrt,
	                                 build::toolchain_mingw_major,
	                                 build::kernel32_first))
	        << "MinGW-w64 " << build::toolchain_mingw_major
	        << (build::toolchain_ucrt ? ", UCRT" : ", msvcrt");
}

INSTANTIATE_TEST_SUITE_P(Programs, Windows, testing::ValuesIn(programs),
                         Named());

// One call from a relay trace: "DLL.Function" and its arguments, or its
// result for a return.
struct Relayed {
	std::string function;
	std::vector<std::string> args;
	std::string retval; // of a return; empty for a call
};

// The calls that the program's own image makes, and their returns, in a
// trace of wine's +pid,+loaddll,+relay channels: wine's own processes and
// the C runtime's calls are left out.
std::vector<Relayed> image_calls(std::string const &trace,
                                 std::string const &image,
                                 unsigned long long size)
{
	std::istringstream lines(trace);
	std::string process;
	unsigned long long base = 0;
	std::vector<Relayed> calls;
	for (std::string line; std::getline(lines, line);) {
		auto const loaded = line.find(":loaddll:");
		auto const at = line.find("\\\\" + image + "\" at ");
		if (loaded != std::string::npos && at != std::string::npos) {
			process = line.substr(0, line.find(':') + 1);
			base = std::stoull(
			        line.substr(line.find(" at ", at) + 4), nullptr,
			        16);
			continue;
		}
		auto const ret = line.rfind(" ret=");
		if (process.empty() || !starts_with(line, process) ||
		    ret == std::string::npos)
			continue;
		unsigned long long const from =
		        std::stoull(line.substr(ret + 5), nullptr, 16);
		if (from < base || from >= base + size)
			continue;
		Relayed relayed;
		auto const call = line.find(":Call ");
		auto const back = line.find(":Ret  ");
		if (call != std::string::npos) {
			auto const open = line.find('(', call);
			relayed.function =
			        line.substr(call + 6, open - call - 6);
			std::istringstream args(line.substr(
			        open + 1, line.rfind(')', ret) - open - 1));
			for (std::string arg; std::getline(args, arg, ',');)
				relayed.args.push_back(arg);
		} else if (back != std::string::npos) {
			relayed.function = line.substr(
			        back + 6, line.find('(', back) - back - 6);
			auto const value = line.find("retval=");
			relayed.retval =
			        line.substr(value + 7, ret - value - 7);
		} else {
			continue;
		}
		calls.push_back(relayed);
	}
	return calls;
}

TEST(RelayTrace, KeepsOnlyTheImagesOwnCalls)
{
	std::string const trace =
	        "0020:0024:trace:loaddll:build_module Loaded "
	        "L\"C:\\\\windows\\\\system32\\\\wineboot.exe\" at "
	        "0000000140000000: builtin\n"
	        "0020:0024:Call KERNEL32.WriteFile(00000004,1,00000002,0,0) "
	        "ret=140001000\n"
	        "00d4:00d8:trace:loaddll:build_module Loaded "
	        "L\"Z:\\\\b\\\\greeting.exe\" at 0000000140000000: native\n"
	        "00d4:00d8:Call KERNEL32.GetStdHandle(fffffff5) ret=228299b43\n"
	        "00d4:00d8:Call KERNEL32.GetStdHandle(fffffff5) ret=140001580\n"
	        "00d4:00d8:Ret  KERNEL32.GetStdHandle() retval=0000000c "
	        "ret=140001580\n"
	        "00d4:00d8:Call KERNEL32.WriteFile(0000000c,140004000,00000009,"
	        "0021fc7c,00000000) ret=1400015b9\n"
	        "00d4:00d8:Call KERNEL32.WriteFile(0000000c,0,00000001,0,0) "
	        "ret=140030000\n";
	auto const calls = image_calls(trace, "greeting.exe", 0x24000);
	ASSERT_EQ(calls.size(), 3U);
	EXPECT_EQ(calls[0].function, "KERNEL32.GetStdHandle");
	EXPECT_EQ(calls[1].retval, "0000000c");
	EXPECT_EQ(calls[2].function, "KERNEL32.WriteFile");
	EXPECT_EQ(calls[2].args,
	          (std::vector<std::string>{"0000000c", "140004000", "00000009",
	                                    "0021fc7c", "00000000"}));
}

// The emulator's command with wine's relay trace turned on: after the
// emulator's own settings, which are `NAME=value` words before wine.
std::vector<std::string> relay_command(char const *path)
{
	std::vector<std::string> command = program_command(path);
	auto setting = std::find_if(
	        command.rbegin(), command.rend(), [](std::string const &word) {
		        return word.find('=') != std::string::npos;
	        });
	std::string const channels = "WINEDEBUG=-all,+pid,+loaddll,+relay";
	if (setting == command.rend())
		command.insert(command.begin(), {"env", channels});
	else
		command.insert(setting.base(), channels);
	return command;
}

// What the emulator said beside its relay trace (wine's own errors), so
// that a run that failed to start says why.
std::string untraced(std::string const &err)
{
	std::istringstream lines(err);
	std::string said;
	for (std::string line; std::getline(lines, line);)
		if (line.find(":Call ") == std::string::npos &&
		    line.find(":Ret ") == std::string::npos &&
		    line.find(":trace:") == std::string::npos)
			said.append(line).append(1, '\n');
	return said;
}

class Relay : public EachWrite
{
};

// One WriteFile on the standard output handle per write call, with its
// count, from the program's own image, and no other write of any kind; a
// failed one is not retried and does not stop the later ones.
TEST_P(Relay, MakesExactlyTheseWriteFileCalls)
{
	auto const &[program, stream] = GetParam();
	Pe const pe = inspect(program.path);
	ASSERT_EQ(pe.error, "");
	std::vector<std::string> command = relay_command(program.path);
	Outcome const o = run(
	        command.front(),
	        {std::vector<std::string>(command.begin() + 1, command.end()),
	         Environment::inherited, stream.output});
	EXPECT_EQ(o.exit_status, 0) << "beside its trace, wine said:\n"
	                            << untraced(o.err);

	std::string const image =
	        std::string(program.path)
	                .substr(std::string(program.path).rfind('/') + 1);
	std::vector<std::string> handles;
	std::vector<unsigned long> counts;
	std::string previous;
	for (auto const &call : image_calls(o.err, image, pe.image_size)) {
		if (call.function == "KERNEL32.GetStdHandle" &&
		    !call.retval.empty() && previous == "fffffff5")
			handles.push_back(call.retval);
		previous = call.args.empty() ? "" : call.args[0];
		if (call.function == "KERNEL32.WriteFile" &&
		    call.retval.empty()) {
			ASSERT_EQ(call.args.size(), 5U);
			EXPECT_FALSE(handles.empty());
			if (!handles.empty()) {
				EXPECT_EQ(call.args[0], handles.back());
			}
			counts.push_back(std::stoul(call.args[2], nullptr, 16));
		} else if (call.retval.empty()) {
			EXPECT_EQ(lower(call.function).find("write"),
			          std::string::npos)
			        << call.function;
		}
	}
	EXPECT_EQ(counts, per_write(program, [](std::string const &bytes) {
		          return static_cast<unsigned long>(bytes.size());
	          }));
}

INSTANTIATE_TEST_SUITE_P(Programs, Relay, every_write_case(), Named());

// How the layer's write() fails: the errno that it sets, as BUILDING.md
// promises, for each Windows error that WriteFile gives (its number, to
// the fixture's stand-in), and under wine's own WriteFile on each output
// (wine gives a program whose descriptor 1 is closed a handle of its own,
// so a closed one is not tried).
struct Failing {
	char const *name;
	char const *error; // a Windows error number; "" none
	Output output;
	char const *errno_name;
};

class LayerWrite : public testing::TestWithParam<Failing>
{
};

TEST_P(LayerWrite, SetsTheErrnoOfTheFailure)
{
	Failing const &failing = GetParam();
	std::vector<std::string> args;
	if (*failing.error != '\0')
		args.emplace_back(failing.error);
	Outcome const o =
	        run_program(build::layer_write_errno,
	                    {args, Environment::inherited, failing.output});
	EXPECT_EQ(o.exit_status, 0);
	EXPECT_EQ(o.err, failing.errno_name);
}

// clang-format off
Failing const failing[] = {
	{"no_data",            "232", Output::pipe,        "EPIPE\n"},
	{"broken_pipe",        "109", Output::pipe,        "EPIPE\n"},
	{"pipe_not_connected", "233", Output::pipe,        "EPIPE\n"},
	{"disk_full",          "112", Output::pipe,        "ENOSPC\n"},
	{"handle_disk_full",   "39",  Output::pipe,        "ENOSPC\n"},
	{"invalid_handle",     "6",   Output::pipe,        "EBADF\n"},
	{"access_denied",      "5",   Output::pipe,        "EBADF\n"},
	{"gen_failure",        "31",  Output::pipe,        "EIO\n"},
	{"wine_pipe",          "",    Output::pipe,        "SUCCESS\n"},
	{"wine_full",          "",    Output::full,        "ENOSPC\n"},
	{"wine_broken_pipe",   "",    Output::broken_pipe, "EPIPE\n"},
};
// clang-format on

INSTANTIATE_TEST_SUITE_P(Layer, LayerWrite, testing::ValuesIn(failing),
                         Named());

// The layer's write() as BUILDING.md says it: the fixture's table of cases,
// each one call against its stand-ins for GetStdHandle and WriteFile, for
// every descriptor, counts of none, one and past MAXDWORD, short writes and
// each error's errno.  The fixture names each case that went wrong.
TEST(LayerWriteContract, HoldsInEveryCase)
{
	Outcome const o = run_program(
	        build::layer_write_errno,
	        {{"contract"}, Environment::inherited, Output::pipe});
	EXPECT_EQ(o.err, "");
	EXPECT_EQ(o.exit_status, 0);
	EXPECT_TRUE(starts_with(o.out, "contract: ")) << o.out;
}

} // namespace
