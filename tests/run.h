// SPDX-License-Identifier: ISC
#ifndef ZQ_TESTS_RUN_H
#define ZQ_TESTS_RUN_H

#include <string>
#include <vector>

// Where the started program's standard output goes.
enum class Output {
	pipe,        // a pipe the test reads
	file,        // a regular file, read back after the run
	closed,      // descriptor 1 closed
	full,        // /dev/full: every write fails with ENOSPC
	broken_pipe, // a pipe whose reading end is already closed
};

enum class Environment {
	inherited,
	empty,
	assorted, // variables that commonly change a tool's behaviour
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

struct Trace {
	std::string skip_reason;        // non-empty when tracing was impossible
	Outcome outcome;                // of the traced program
	std::vector<std::string> calls; // "name(args)", result dropped
};

// Runs the built program `path` once under strace.
Trace trace(std::string const &path, Output output);

// The calls of a trace that can write data anywhere: to a descriptor, a
// socket or another process.
std::vector<std::string> writes(Trace const &trace);

#endif
