// SPDX-License-Identifier: ISC
// Ends with status 3.

int main()
{
	return 3;
}
