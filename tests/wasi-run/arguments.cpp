// SPDX-License-Identifier: ISC
// Writes each of its arguments, argv[0] first, and then each variable of
// its environment, each ended by a NUL: the one byte that none can hold.
#include <stdio.h>

extern char **environ;

int main(int argc, char **argv)
{
	for (int i = 0; i < argc; ++i)
		printf("arg %s%c", argv[i], 0);
	for (char **e = environ; *e != nullptr; ++e)
		printf("env %s%c", *e, 0);
	return 0;
}
