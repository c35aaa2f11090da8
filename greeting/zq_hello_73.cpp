// SPDX-License-Identifier: ISC
#include <stddef.h>
#include <unistd.h>

/*
 * Output errors are not reported, by design.  glibc marks write()
 * warn_unused_result, which a (void) cast does not quiet in GCC.
 */

int main()
{
	static char const greeting[] = "Hello 73\n";
	size_t const count = 9;
	static_assert(sizeof greeting == count + 1,
	              "the count must cover the text and its line feed");

	[[maybe_unused]] ssize_t const written = write(1, greeting, count);
	return 0;
}
