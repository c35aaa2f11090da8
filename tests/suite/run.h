// SPDX-License-Identifier: ISC
#ifndef ZQ_TESTS_RUN_H
#define ZQ_TESTS_RUN_H

#include <cstdint>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

// Whether `name` begins with `prefix`.
inline bool starts_with(std::string const &name, std::string const &prefix)
{
	return name.compare(0, prefix.size(), prefix) == 0;
}

// Where the started program's standard output goes.
enum class Output : std::uint8_t {
	pipe,        // a pipe the test reads
	file,        // a regular file, read back after the run
	closed,      // descriptor 1 closed
	full,        // /dev/full: every write fails with ENOSPC
	broken_pipe, // a pipe whose reading end is already closed
};

enum class Environment : std::uint8_t {
	inherited,
	empty,
	assorted, // variables that commonly change a tool's behaviour
};

// The outputs on which a failed write shows: one that takes the bytes,
// one where every write fails, and none at all.
struct Stream {
	char const *name;
	Output output;
};

inline void PrintTo(Stream const &stream, std::ostream *os)
{
	*os << stream.name;
}

inline constexpr Stream write_outcomes[] = {
        {"stdout_pipe", Output::pipe},
        {"stdout_full", Output::full},
        {"stdout_closed", Output::closed},
};

struct Start {
	std::vector<std::string> args; // after argv[0]
	Environment environment;
	Output output;
};

struct Outcome {
	int exit_status = -1; // -1 unless the process exited
	int signal = 0;       // the signal that ended it, if one did
	std::string out;      // empty unless output went to a pipe or file
	std::string err;
};

// A tool's standard output, line by line and each line word by word; where
// the tool could not run or failed, `error` says why.
struct Listing {
	std::string error;
	std::vector<std::string> lines;
	std::vector<std::vector<std::string>> words;
};

// `text` as a Listing, with no error.
Listing listing_of(std::string const &text);

// Runs `tool` (a path) with `args`, as run() does, and lists its output.
Listing list(std::string const &tool, std::vector<std::string> const &args);

// A parse of a tool's output: what it read, and, when it read nothing or
// met what it does not know, why not.
struct Names {
	std::string error;
	std::vector<std::string> names;
};

// The symbols that `nm -P -u` lists, some targets' nameless one as "".
Names undefined_symbols(Listing const &nm);

// The symbols that `object` leaves to the link: the build's nm's
// undefined_symbols.
Names calls_of(char const *object);

// `name` in the suite's scratch folder.  Not TMPDIR: the programs and
// their emulator see the environment they would anywhere (wine, for one,
// finds its server through TMPDIR).
std::string scratch_path(char const *name);

// A new file there, already unlinked, and not inherited by a program
// started: it gets only the descriptors it is meant to.
std::FILE *scratch_file();

// Everything that can be read from `fd`, until end of file or an error.
std::string read_all(int fd);

// Starts `path` with standard input on /dev/null and standard error on
// a file, and waits for it to end.
Outcome run(std::string const &path, Start const &start);

// The command that starts a built program: the program itself, or, when
// it is built for another machine, its emulator with the program.
std::vector<std::string> program_command(std::string const &path);

// Starts a built program as run() does, through program_command().
Outcome run_program(std::string const &path, Start const &start);

// The calls in a log of `strace -f`, as "name(args)" with the result
// dropped, in the order they began: a call that another process's line
// split in two is joined again.
Names strace_calls(std::string const &log);

struct Trace {
	Outcome outcome; // of the traced program
	Names calls;     // its error why strace could not trace, where not
};

// Runs the built program `path` once under strace.
Trace trace(std::string const &path, Output output);

// The calls that can write data anywhere: to a descriptor, a socket or
// another process.
std::vector<std::string> writes(std::vector<std::string> const &calls);

#endif
