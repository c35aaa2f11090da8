// SPDX-License-Identifier: ISC
#ifndef ZQ_TESTS_HEADER_H
#define ZQ_TESTS_HEADER_H

#include <cstdint>
#include <string>

// What an executable's own header says, read byte by byte: its format,
// machine, word size and byte order, and of its link an ELF program's
// interpreter and flags, or a PE's major linker version.
struct Header {
	std::string error;       // why the file is no ELF, PE or WASM file
	char const *format = ""; // "ELF", "PE" or "WASM"
	unsigned machine = 0;    // e_machine, a PE's Machine, WASM's version
	int bits = 0;            // 32 or 64
	bool big_endian = false;
	std::uint32_t flags = 0; // e_flags
	std::string loader;      // the ELF interpreter; empty where none
	unsigned linker = 0;     // a PE's MajorLinkerVersion
};

Header header_of(char const *path);

#endif
