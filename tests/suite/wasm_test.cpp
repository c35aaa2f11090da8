// SPDX-License-Identifier: ISC
// A WASI build's modules, as a WASI runtime sees them: what they import,
// read from the modules themselves, and every WASI call they make, as the
// project's runner records it.  Built for WASI builds alone.

#include "programs.h"
#include "run.h"
#include "wasi_trace.h"

#include <algorithm>
#include <cstddef>
#include <fstream>
#include <gtest/gtest.h>
#include <ios>
#include <iterator>
#include <string>
#include <tuple>
#include <vector>

namespace
{

// The imports of a WebAssembly module, as "module.name" for functions and
// "module.name (kind N)" for anything else; `error` says why there are
// none.
struct Imports {
	std::string error;
	std::vector<std::string> names;
};

Imports imports_of(char const *path)
{
	Imports imports;
	std::ifstream file(path, std::ios::binary);
	std::string const m((std::istreambuf_iterator<char>(file)),
	                    std::istreambuf_iterator<char>());
	std::size_t at = 8;
	auto const byte = [&]() -> unsigned {
		return at < m.size() ? static_cast<unsigned char>(m[at++]) : 0U;
	};
	auto const leb = [&]() {
		unsigned long value = 0;
		for (unsigned shift = 0; shift < 35; shift += 7) {
			unsigned const b = byte();
			value |= static_cast<unsigned long>(b & 0x7fU) << shift;
			if ((b & 0x80U) == 0)
				break;
		}
		return value;
	};
	auto const name = [&]() {
		std::size_t const length = leb();
		std::string text = m.substr(at, length);
		at += length;
		return text;
	};
	if (m.compare(0, 8, std::string("\0asm\1\0\0\0", 8)) != 0) {
		imports.error = "not a WebAssembly module, version 1";
		return imports;
	}
	while (at < m.size()) {
		unsigned const id = byte();
		std::size_t const size = leb();
		std::size_t const end = at + size;
		if (id == 2) {
			for (unsigned long n = leb(); n > 0 && at < end; --n) {
				std::string entry = name();
				entry += "." + name();
				unsigned const kind = byte();
				if (kind == 0)
					(void)leb(); // the function's type
				else
					entry += " (kind " +
					         std::to_string(kind) + ")";
				imports.names.push_back(entry);
				if (kind != 0)
					break; // other kinds have other layouts
			}
		}
		at = end;
	}
	return imports;
}

class Module : public testing::TestWithParam<Program>
{
};

// A module can call nothing but what it imports: these two are all.
TEST_P(Module, ImportsOnlyFdWriteAndProcExit)
{
	Imports const imports = imports_of(GetParam().path);
	ASSERT_EQ(imports.error, "");
	EXPECT_EQ(imports.names, (std::vector<std::string>{
	                                 "wasi_snapshot_preview1.fd_write",
	                                 "wasi_snapshot_preview1.proc_exit"}));
}

// WebAssembly modules are known by their name, which CMake's own WASI
// platform leaves off.
TEST_P(Module, IsNamedWasm)
{
	std::string const path = GetParam().path;
	EXPECT_EQ(path.substr(path.find_last_of("/.")), ".wasm") << path;
}

INSTANTIATE_TEST_SUITE_P(Programs, Module, testing::ValuesIn(programs),
                         Named());

TEST(WasiTrace, IsReadOrFails)
{
	// clang-format off
	struct {
		char const *text;
		std::vector<std::string> calls; // empty: an error
	} const cases[] = {
		{"fd_write(1, [\"\\x50\"], 1, 64) = 0\nproc_exit(0)\n",
		 {"fd_write(1, [\"\\x50\"], 1, 64) = 0", "proc_exit(0)"}},
		{"fd_write(1, [\"\\x50\"], 1, 64) = 51\n", {"fd_write(1, [\"\\x50\"], 1, 64) = 51"}},
		{"",                                  {}},
		{"fd_write(1, [\"\\x50\"], 1, 64)\n", {}},
		{"fd_write(1, [\"\\x50\"], 1, 64) = \n", {}},
		{"proc_exit(0) = 0\n",                 {}},
		{"warning: no trace\n",                {}},
	};
	// clang-format on
	for (auto const &c : cases)
		EXPECT_TRUE(parsed_as(wasi_calls(c.text), c.calls)) << c.text;
}

class Recorded : public EachWrite
{
};

// One fd_write on descriptor 1 per write call, of one buffer with its
// bytes, and nothing else but an exit with status 0 (wasi-libc leaves
// proc_exit out when main returns 0); a failed write is not retried and
// does not stop the later ones.  Under node a closed descriptor 1 is open
// on /dev/null before the module starts (node reopens its standard
// descriptors), so there stdout_closed is a write that succeeds: this
// runner cannot try a closed standard output.
TEST_P(Recorded, MakesExactlyTheseWasiCalls)
{
	auto const &[program, stream] = GetParam();
	Traced t = traced(program.path,
	                  {{}, Environment::inherited, stream.output});
	EXPECT_EQ(t.outcome.exit_status, 0) << "exit status differs";
	EXPECT_EQ(t.outcome.err, "") << "standard error differs";
	ASSERT_EQ(t.calls.error, "");
	std::vector<std::string> &calls = t.calls.names;
	if (calls.back() == "proc_exit(0)")
		calls.pop_back();
	std::transform(calls.begin(), calls.end(), calls.begin(),
	               unread_as_blanks);

	EXPECT_EQ(calls, per_write(program, [](std::string const &bytes) {
		          return "fd_write(1, [\"" + hex_escaped(bytes) +
		                 "\"], 1, _) = _";
	          }));
}

INSTANTIATE_TEST_SUITE_P(Programs, Recorded, every_write_case(), Named());

} // namespace
