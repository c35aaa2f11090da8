// SPDX-License-Identifier: ISC
// Code that the compiler says it marks for IBT and SHSTK.
#if !defined(__CET__) || (__CET__ & 3) != 3
#error no IBT and SHSTK marking
#endif
int main()
{
	return 0;
}
