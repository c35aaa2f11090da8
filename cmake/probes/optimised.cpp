// SPDX-License-Identifier: ISC
// A routine called once: an optimising compiler folds it into its caller,
// and leaves no symbol of its own.
static int zq_doubled(int n)
{
	return 2 * n;
}

extern "C" int zq_optimised(int n)
{
	return zq_doubled(n);
}
