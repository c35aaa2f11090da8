// SPDX-License-Identifier: ISC
// Runs the sign-mark routine, linked from the program's own object, on
// each of routine_cases.h on the target itself, and reports one line a
// case, "NAME [BYTES]": the bytes that its calls wrote to descriptor 1,
// between the brackets, for the host's runner to check.  C and POSIX
// headers alone: some targets have no C++ library.

#include "routine_cases.h"

#include <string.h>
#include <unistd.h>

// The program's own routine, linked from its object: never static.
void zq_is_positive(int value); // NOLINT(misc-use-internal-linkage)

namespace
{

// The report goes through write() as the marks do, so that nothing
// buffered can reorder them.
void put(char const *text)
{
	[[maybe_unused]] ssize_t const written = write(1, text, strlen(text));
}

void report()
{
	for (RoutineCase const &c : routine_cases) {
		put(c.name);
		put(" [");
		for (int i = 0; i < c.count; ++i)
			zq_is_positive(c.values[i]);
		put("]\n");
	}
}

} // namespace

#ifdef __wasi__
// WebAssembly objects cannot have main made local, so the module starts
// here, and the program's main, which the C library's start would call,
// is left out.
extern "C" void __wasm_call_ctors();

extern "C" __attribute__((export_name("_start"))) void _start()
{
	__wasm_call_ctors();
	report();
}
#else
int main()
{
	report();
	return 0;
}
#endif
