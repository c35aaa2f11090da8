# SPDX-License-Identifier: ISC
# The Linux architectures that the build knows, one row each: the GNU
# triple that its cross compiler is named by, its multiarch name
# (CMAKE_LIBRARY_ARCHITECTURE), the name that qemu-user gives the
# machine, and rpm's.  Sets zq_architecture(), which reads a row, and
# zq_target_machine(), the machine that the build is for.
include_guard(GLOBAL)

set(zq_architectures
	# triple                multiarch                qemu        rpm
	"x86_64-linux-gnu        x86_64-linux-gnu        x86_64      x86_64"
	"x86_64-linux-musl       x86_64-linux-musl       x86_64      x86_64"
	"i686-linux-gnu          i386-linux-gnu          i386        i686"
	"aarch64-linux-gnu       aarch64-linux-gnu       aarch64     aarch64"
	"arm-linux-gnueabi       arm-linux-gnueabi       arm         armv5tel"
	"arm-linux-gnueabihf     arm-linux-gnueabihf     arm         armv7hl"
	"riscv64-linux-gnu       riscv64-linux-gnu       riscv64     riscv64"
	"powerpc64le-linux-gnu   powerpc64le-linux-gnu   ppc64le     ppc64le"
	"powerpc64-linux-gnu     powerpc64-linux-gnu     ppc64       ppc64"
	"powerpc-linux-gnu       powerpc-linux-gnu       ppc         ppc"
	"s390x-linux-gnu         s390x-linux-gnu         s390x       s390x"
	"mips64el-linux-gnuabi64 mips64el-linux-gnuabi64 mips64el    mips64el"
	"mips-linux-gnu          mips-linux-gnu          mips        mips"
	"sparc64-linux-gnu       sparc64-linux-gnu       sparc64     sparc64"
	"m68k-linux-gnu          m68k-linux-gnu          m68k        m68k"
	"alpha-linux-gnu         alpha-linux-gnu         alpha       alpha"
	"hppa-linux-gnu          hppa-linux-gnu          hppa        hppa"
	"sh4-linux-gnu           sh4-linux-gnu           sh4         sh4"
	"loongarch64-linux-gnu   loongarch64-linux-gnu   loongarch64 loongarch64")

# Sets `var` to the column `field` (multiarch, qemu or rpm) of the row
# whose `key` (triple or multiarch) is `value`; empty where none is.
function(zq_architecture var field key value)
	set(columns triple multiarch qemu rpm)
	list(FIND columns ${key} k)
	list(FIND columns ${field} f)
	if(k EQUAL -1 OR f EQUAL -1)
		message(FATAL_ERROR "zq_architecture: no column ${key} or ${field}")
	endif()
	set(${var} "" PARENT_SCOPE)
	foreach(row IN LISTS zq_architectures)
		string(REGEX REPLACE " +" ";" row "${row}")
		list(GET row ${k} this)
		if(this STREQUAL value)
			list(GET row ${f} found)
			set(${var} "${found}" PARENT_SCOPE)
			return()
		endif()
	endforeach()
endfunction()

# Sets `var` to the machine that the build is for: the cross target
# named, whether or not a toolchain file took it, else the one that the
# C++ compiler itself says it builds for, as the triple of the row whose
# multiarch name is its -print-multiarch (i386-linux-gnu: i686-linux-gnu;
# clang's x86_64-pc-linux-gnu: x86_64-linux-gnu), else its -dumpmachine.
# Never CMAKE_SYSTEM_PROCESSOR, which a toolchain file spells as its
# writer likes: `uname -m`'s ppc64le, armv7l.
function(zq_target_machine var)
	if(ZQ_CROSS_TARGET)
		set(${var} "${ZQ_CROSS_TARGET}" PARENT_SCOPE)
		return()
	endif()
	set(command "${CMAKE_CXX_COMPILER}")
	if(CMAKE_CXX_COMPILER_TARGET)
		list(APPEND command "${CMAKE_CXX_COMPILE_OPTIONS_TARGET}${CMAKE_CXX_COMPILER_TARGET}")
	endif()
	foreach(question IN ITEMS dumpmachine print-multiarch)
		execute_process(COMMAND ${command} -${question}
			OUTPUT_VARIABLE answer OUTPUT_STRIP_TRAILING_WHITESPACE
			ERROR_QUIET RESULT_VARIABLE status)
		if(NOT status EQUAL 0)
			set(answer "")
		endif()
		string(REPLACE "-" "_" question "${question}")
		set(${question} "${answer}")
	endforeach()
	set(machine "${dumpmachine}")
	if(print_multiarch)
		zq_architecture(row triple multiarch "${print_multiarch}")
		if(row)
			set(machine "${row}")
		endif()
	endif()
	if(NOT machine)
		message(FATAL_ERROR "${command} -dumpmachine names no machine")
	endif()
	set(${var} "${machine}" PARENT_SCOPE)
endfunction()
