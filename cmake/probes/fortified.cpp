// SPDX-License-Identifier: ISC
// A copy of a length known only at run time into a buffer of known size:
// fortified, it becomes a call that checks the length.  ZQ_FORTIFY names
// the level here, where no flag given can undo it.
#ifdef ZQ_FORTIFY
#undef _FORTIFY_SOURCE
#define _FORTIFY_SOURCE ZQ_FORTIFY
#endif
#include <string.h>

int main(int argc, char **argv)
{
	char buffer[8];
	memcpy(buffer, argv[0], static_cast<size_t>(argc));
	char *volatile p = buffer;
	return p[0];
}
