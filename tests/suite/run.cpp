// SPDX-License-Identifier: ISC
#include "run.h"

#include "build.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <map>
#include <signal.h>
#include <spawn.h>
#include <sstream>
#include <stdio.h>
#include <stdlib.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

// POSIX leaves this declaration to the program.
extern char **environ; // NOLINT(readability-redundant-declaration)

namespace
{

[[noreturn]] void die(char const *what)
{
	std::perror(what);
	std::abort();
}

std::string read_file(std::FILE *file)
{
	if (lseek(fileno(file), 0, SEEK_SET) != 0)
		die("lseek");
	std::string bytes = read_all(fileno(file));
	(void)std::fclose(file);
	return bytes;
}

// A copy clear of 0 to 2, where a source sits when the test itself runs
// with one of those closed, and would be overwritten by an earlier
// redirection in the child.
int lifted(int fd)
{
	int const copy = fcntl(fd, F_DUPFD_CLOEXEC, 3);
	if (copy < 0)
		die("fcntl");
	return copy;
}

} // namespace

std::string scratch_path(char const *name)
{
	return std::string(build::scratch) + "/" + name;
}

std::FILE *scratch_file()
{
	std::string path = scratch_path("zq-XXXXXX");
	int const fd = mkstemp(path.data());
	if (fd < 0)
		die("mkstemp");
	unlink(path.c_str());
	fcntl(fd, F_SETFD, FD_CLOEXEC);
	std::FILE *file = fdopen(fd, "w+");
	if (file == nullptr)
		die("fdopen");
	return file;
}

std::string read_all(int fd)
{
	std::string bytes;
	char buffer[4096];
	for (;;) {
		ssize_t const n = read(fd, buffer, sizeof buffer);
		if (n > 0)
			bytes.append(buffer, static_cast<std::size_t>(n));
		else if (n == 0 || errno != EINTR)
			return bytes;
	}
}

Outcome run(std::string const &path, Start const &start)
{
	std::vector<char *> argv{const_cast<char *>(path.c_str())};
	for (auto const &arg : start.args)
		argv.push_back(const_cast<char *>(arg.c_str()));
	argv.push_back(nullptr);

	std::vector<char *> envp;
	static char assorted[][24] = {"LC_ALL=C.UTF-8",    "LANG=tr_TR.UTF-8",
	                              "POSIXLY_CORRECT=1", "TERM=dumb",
	                              "COLUMNS=1",         "IFS=P"};
	switch (start.environment) {
	case Environment::inherited:
		for (char **e = environ; *e != nullptr; ++e)
			envp.push_back(*e);
		break;
	case Environment::empty:
		break;
	case Environment::assorted:
		for (auto &e : assorted)
			envp.push_back(e);
		break;
	}
	envp.push_back(nullptr);

	std::FILE *err = scratch_file();
	std::FILE *out_file = nullptr;
	int out_pipe[2] = {-1, -1};
	int out_fd = -1; // the child's descriptor 1, -1 to leave it closed
	switch (start.output) {
	case Output::pipe:
	case Output::broken_pipe:
		if (pipe(out_pipe) != 0)
			die("pipe");
		fcntl(out_pipe[0], F_SETFD, FD_CLOEXEC);
		fcntl(out_pipe[1], F_SETFD, FD_CLOEXEC);
		if (start.output == Output::broken_pipe) {
			close(out_pipe[0]);
			out_pipe[0] = -1;
		}
		out_fd = out_pipe[1];
		break;
	case Output::file:
		out_file = scratch_file();
		out_fd = fileno(out_file);
		break;
	case Output::full:
		out_fd = open("/dev/full", O_WRONLY | O_CLOEXEC);
		if (out_fd < 0)
			die("/dev/full");
		break;
	case Output::closed:
		break;
	}

	// posix_spawn rather than fork: qemu-user hangs in glibc's fork on
	// some targets (i386), and the runner may run there.
	int const error = lifted(fileno(err));
	int const out = out_fd >= 0 ? lifted(out_fd) : -1;
	posix_spawn_file_actions_t actions;
	posix_spawn_file_actions_init(&actions);
	posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
	posix_spawn_file_actions_adddup2(&actions, error, 2);
	if (out >= 0)
		posix_spawn_file_actions_adddup2(&actions, out, 1);
	else
		posix_spawn_file_actions_addclose(&actions, 1);
	// The parent may ignore SIGPIPE; the program must meet the
	// platform's default.
	posix_spawnattr_t attributes;
	posix_spawnattr_init(&attributes);
	sigset_t defaults;
	sigemptyset(&defaults);
	sigaddset(&defaults, SIGPIPE);
	posix_spawnattr_setsigdefault(&attributes, &defaults);
	posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);

	// <spawn.h> gives pid_t; the check wants whichever of glibc's headers
	// happened to define it first.
	pid_t pid = -1; // NOLINT(misc-include-cleaner)
	int const failed = posix_spawn(&pid, path.c_str(), &actions,
	                               &attributes, argv.data(), envp.data());
	posix_spawn_file_actions_destroy(&actions);
	posix_spawnattr_destroy(&attributes);
	for (int const fd : {error, out})
		if (fd >= 0)
			close(fd);

	Outcome outcome;
	if (failed != 0) {
		outcome.err = path + ": " + std::strerror(failed);
		pid = -1;
	}
	if (out_pipe[1] >= 0)
		close(out_pipe[1]);
	if (out_pipe[0] >= 0) {
		outcome.out = read_all(out_pipe[0]);
		close(out_pipe[0]);
	}
	if (start.output == Output::full)
		close(out_fd);

	int status = 0;
	while (pid > 0 && waitpid(pid, &status, 0) < 0)
		if (errno != EINTR)
			die("waitpid");
	if (pid > 0 && WIFEXITED(status))
		outcome.exit_status = WEXITSTATUS(status);
	if (pid > 0 && WIFSIGNALED(status))
		outcome.signal = WTERMSIG(status);
	if (out_file != nullptr)
		outcome.out = read_file(out_file);
	outcome.err += read_file(err);
	return outcome;
}

Listing listing_of(std::string const &text)
{
	Listing listing;
	std::istringstream lines(text);
	for (std::string line; std::getline(lines, line);) {
		std::istringstream words(line);
		std::vector<std::string> w;
		for (std::string word; words >> word;)
			w.push_back(word);
		listing.lines.push_back(line);
		listing.words.push_back(w);
	}
	return listing;
}

Listing list(std::string const &tool, std::vector<std::string> const &args)
{
	Outcome const o =
	        run(tool, {args, Environment::inherited, Output::pipe});
	if (o.exit_status != 0)
		return {tool + " failed: " + o.err, {}, {}};
	return listing_of(o.out);
}

namespace
{

// U, or w and v for weak symbols, which bind just the same when found.
bool is_undefined(std::string const &type)
{
	return type == "U" || type == "w" || type == "v";
}

} // namespace

Names calls_of(char const *object)
{
	return undefined_symbols(list(build::nm, {"-P", "-u", object}));
}

Names undefined_symbols(Listing const &nm)
{
	Names symbols{nm.error, {}};
	for (std::size_t i = 0; i < nm.lines.size() && symbols.error.empty();
	     ++i) {
		// "name type", and llvm-nm's "value size" after; some targets
		// have a symbol without a name.
		std::vector<std::string> const &w = nm.words[i];
		std::size_t const type =
		        w.size() > 1 && is_undefined(w[1]) ? 1 : 0;
		if (w.empty() || !is_undefined(w[type]) || w.size() > type + 3)
			symbols.error =
			        "not an undefined symbol: " + nm.lines[i];
		else
			symbols.names.push_back(type == 1 ? w[0] : "");
	}
	if (symbols.error.empty() && symbols.names.empty())
		symbols.error = "nm listed no undefined symbol";
	return symbols;
}

std::vector<std::string> program_command(std::string const &path)
{
	std::vector<std::string> command;
	for (char const *const *word = build::emulator_command;
	     *word != nullptr; ++word)
		command.emplace_back(*word);
	command.push_back(path);
	return command;
}

Outcome run_program(std::string const &path, Start const &start)
{
	std::vector<std::string> command = program_command(path);
	Start through = start;
	through.args.insert(through.args.begin(), command.begin() + 1,
	                    command.end());
	return run(command.front(), through);
}

namespace
{

// strace names a call it cannot tell "???": qemu-user's second thread,
// caught mid-call as the process ends, shows so on hppa.
bool is_call(std::string const &text)
{
	std::size_t const open = text.find('(');
	return open > 0 && open != std::string::npos &&
	       (text.find_first_not_of(
	                "abcdefghijklmnopqrstuvwxyz0123456789_") == open ||
	        text.compare(0, open, "???") == 0);
}

// A finished call without its result, "= 1" or "= -1 EPIPE (...)".
std::string without_result(std::string const &call)
{
	std::string shown = call.substr(0, call.rfind(" = "));
	shown.erase(shown.find_last_not_of(' ') + 1);
	return shown;
}

// What strace writes between the calls: "+++ exited with 0 +++",
// "+++ killed by SIGPIPE +++", "--- SIGPIPE {si_signo=SIGPIPE, ...} ---".
bool is_note(std::string const &text)
{
	std::string const mark = text.substr(0, 3);
	return (mark == "+++" || mark == "---") && text.size() >= 8 &&
	       text[3] == ' ' &&
	       text.compare(text.size() - 4, 4, " " + mark) == 0;
}

} // namespace

Names strace_calls(std::string const &log)
{
	static std::string const unfinished = " <unfinished ...>";
	static std::string const resumed = " resumed>";
	Names parsed;
	// Each process's call begun and not yet resumed; one that an exit
	// cuts short was still made, and stays as it was begun.
	std::map<std::string, std::size_t> pending;
	std::istringstream lines(log);
	for (std::string line; std::getline(lines, line);) {
		std::size_t const digits = line.find_first_not_of("0123456789");
		std::size_t const text =
		        digits == 0 ? 0 : line.find_first_not_of(' ', digits);
		if (digits == std::string::npos || text == std::string::npos ||
		    (digits > 0 && text == digits)) {
			parsed.error = "not a line of strace: " + line;
			return parsed;
		}
		std::string const pid = line.substr(0, digits);
		std::string const rest = line.substr(text);
		auto const begun = pending.find(pid);
		std::size_t const name_end = rest.find(resumed);
		bool const cut =
		        rest.size() > unfinished.size() &&
		        rest.compare(rest.size() - unfinished.size(),
		                     unfinished.size(), unfinished) == 0;
		if (is_note(rest))
			continue;
		if (starts_with(rest, "<... ") &&
		    name_end != std::string::npos) {
			std::string const name = rest.substr(5, name_end - 5);
			if (begun == pending.end() ||
			    !starts_with(parsed.names[begun->second],
			                 name + "(")) {
				parsed.error = "resumed, never begun: " + line;
				return parsed;
			}
			std::string &call = parsed.names[begun->second];
			call += rest.substr(name_end + resumed.size());
			call = without_result(call);
			pending.erase(begun);
		} else if (is_call(rest) && cut && begun == pending.end()) {
			pending[pid] = parsed.names.size();
			parsed.names.push_back(rest.substr(
			        0, rest.size() - unfinished.size()));
		} else if (is_call(rest) &&
		           rest.find(" = ") != std::string::npos) {
			parsed.names.push_back(without_result(rest));
		} else {
			parsed.error = "not a call strace logs: " + line;
			return parsed;
		}
	}
	if (parsed.names.empty())
		parsed.error = "strace logged no call";
	return parsed;
}

Trace trace(std::string const &path, Output output)
{
	Trace result;
	std::string log_path = scratch_path("zq-strace-XXXXXX");
	int const log_fd = mkstemp(log_path.data());
	if (log_fd < 0)
		die("mkstemp");
	// -f: a child's writes count too; -xx: every byte in hex, so the
	// bytes compare exactly; -qq: no attach or exit notes in the log.
	std::vector<std::string> args{"-f", "-qq", "-xx",   "-s",
	                              "64", "-o",  log_path};
	for (auto const &word : program_command(path))
		args.push_back(word);
	result.outcome =
	        run(build::strace, {args, Environment::inherited, output});
	std::string const text = read_all(log_fd);
	close(log_fd);
	unlink(log_path.c_str());
	if (result.outcome.exit_status != 0 && text.empty()) {
		result.calls.error =
		        "strace cannot trace here: " + result.outcome.err;
		return result;
	}
	result.calls = strace_calls(text);
	return result;
}

std::vector<std::string> writes(std::vector<std::string> const &calls)
{
	static char const *const names[] = {
	        "write",           "writev",
	        "pwrite64",        "pwritev",
	        "pwritev2",        "sendto",
	        "sendmsg",         "sendmmsg",
	        "sendfile",        "splice",
	        "vmsplice",        "tee",
	        "copy_file_range", "process_vm_writev",
	};
	std::vector<std::string> found;
	for (auto const &call : calls) {
		std::string const name = call.substr(0, call.find('('));
		for (char const *n : names)
			if (name == n)
				found.push_back(call);
	}
	return found;
}
