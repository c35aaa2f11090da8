// SPDX-License-Identifier: ISC
// A frame that the stack protector guards: a local whose address escapes.
int main(int argc, char **argv)
{
	char buffer[16];
	char *volatile p = buffer;
	p[0] = argv[0][0];
	return p[0] == argc;
}
