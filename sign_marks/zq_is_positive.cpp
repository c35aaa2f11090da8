// SPDX-License-Identifier: ISC
#include <unistd.h>

/*
 * Output errors are not reported, by design.  glibc marks write()
 * warn_unused_result, which a (void) cast does not quiet in GCC.
 */

void zq_is_positive(int value)
{
	char const mark = value < 0 ? 'N' : 'P';

	[[maybe_unused]] ssize_t const written = write(1, &mark, 1);
}

int main()
{
	zq_is_positive(73);
	zq_is_positive(-5);
	[[maybe_unused]] ssize_t const written = write(1, "\n", 1);
	return 0;
}
