// SPDX-License-Identifier: ISC
// A frame larger than any guard page, which stack clash protection must
// probe page by page on its way down.
int main(int argc, char **argv)
{
	char buffer[65536];
	char *volatile p = buffer;
	p[argc] = argv[0][0];
	return p[0];
}
