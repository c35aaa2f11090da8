// SPDX-License-Identifier: ISC
#include "header.h"

#include <cstddef>
#include <cstdint>
#include <fstream>
#include <ios>
#include <iterator>
#include <string>

// Loads the whole file into memory and tells its format from its leading bytes, trying ELF, then
// PE, then WebAssembly. Each branch decodes its fields through the bounds-checked `at` and returns
// at once, leaving `error` empty. A file that cannot be opened reads as empty, matches no branch
// and ends with `error` set.
Header header_of(char const *path)
{
	std::ifstream file(path, std::ios::binary);
	std::string const bytes((std::istreambuf_iterator<char>(file)),
	                        std::istreambuf_iterator<char>());
	// The `size` bytes at `offset`, in the given byte order; 0 past the
	// end.
	auto const at = [&](std::size_t offset, std::size_t size, bool big) {
		std::uint64_t value = 0;
		for (std::size_t i = 0; i < size; ++i) {
			// Visits the most significant byte first in either order: little-endian 3e 00 is read
			// as 00, then 3e, giving 62.
			std::size_t const where =
			        offset + (big ? i : size - 1 - i);
			unsigned char const byte =
			        where < bytes.size()
			                ? static_cast<unsigned char>(
			                          bytes[where])
			                : 0;
			value = value << 8 | byte;
		}
		return value;
	};
	Header header;
	if (bytes.compare(0, 4,
	                  "\x7f"
	                  "ELF") == 0) {
		// These two bytes come first because they choose the offsets, widths and byte order of
		// every later read.
		bool const wide = at(4, 1, false) == 2;
		bool const big = at(5, 1, false) == 2;
		header.format = "ELF";
		header.machine = static_cast<unsigned>(at(18, 2, big));
		header.bits = wide ? 64 : 32;
		header.big_endian = big;
		header.flags = static_cast<std::uint32_t>(
		        at(wide ? 0x30 : 0x24, 4, big));
		std::uint64_t const phoff =
		        at(wide ? 0x20 : 0x1c, wide ? 8 : 4, big);
		std::uint64_t const phentsize = at(wide ? 0x36 : 0x2a, 2, big);
		std::uint64_t const phnum = at(wide ? 0x38 : 0x2c, 2, big);
		for (std::uint64_t i = 0; i < phnum; ++i) {
			std::size_t const ph = phoff + (i * phentsize);
			if (at(ph, 4, big) != 3) // PT_INTERP
				continue;
			std::size_t const offset =
			        at(ph + (wide ? 8 : 4), wide ? 8 : 4, big);
			std::size_t const size =
			        at(ph + (wide ? 32 : 16), wide ? 8 : 4, big);
			// A `size` of 0 would wrap in `size - 1`, which drops the closing NUL: 21 bytes stored
			// give a 20-character loader.
			if (size > 0 && offset + size <= bytes.size())
				header.loader = bytes.substr(offset, size - 1);
		}
		return header;
	}
	if (bytes.compare(0, 2, "MZ") == 0) {
		std::size_t const pe = at(0x3c, 4, false);
		// The last byte read below is at `pe + 26`, hence 27. An MZ file without the signature
		// falls through to the error.
		if (pe + 27 <= bytes.size() &&
		    bytes.compare(pe, 4, std::string("PE\0\0", 4)) == 0) {
			// The optional header's magic: PE32+ for 64 bits.
			header.format = "PE";
			header.machine =
			        static_cast<unsigned>(at(pe + 4, 2, false));
			header.bits = at(pe + 24, 2, false) == 0x20b ? 64 : 32;
			header.linker =
			        static_cast<unsigned>(at(pe + 26, 1, false));
			return header;
		}
	}
	// A WebAssembly module names its version, and no machine.
	if (bytes.compare(0, 4, std::string("\0asm", 4)) == 0) {
		header.format = "WASM";
		header.machine = static_cast<unsigned>(at(4, 2, false));
		header.bits = 32;
		return header;
	}
	header.error =
	        "neither an ELF nor a PE executable, nor a WebAssembly module";
	return header;
}
