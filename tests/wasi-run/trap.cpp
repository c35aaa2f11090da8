// SPDX-License-Identifier: ISC
// Traps before making any call.

int main()
{
	__builtin_trap();
}
