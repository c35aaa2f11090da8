# SPDX-License-Identifier: ISC
# The Linux architectures that the build knows, one row each, by Debian's
# name for it.  Every other name of the machine is dpkg-architecture's:
# the GNU triple that its cross compiler is named by (DEB_HOST_GNU_TYPE),
# its multiarch name (DEB_HOST_MULTIARCH, CMAKE_LIBRARY_ARCHITECTURE),
# its word size, byte order, ABI and GNU processor.  The row holds only
# what no tool here knows: the name that qemu-user gives the machine
# (its qemu-NAME program), rpm's (rpm knows only its host's), and last
# the hardening witnesses (cmake/ZqWitnesses.cmake) that say "cannot"
# for every toolchain of CI's for it, as its lane's probes found, each
# for the reason at the row's end; cmake/ZqWitnessTable.cmake holds the
# witnesses to that.  "-" in the qemu column is a machine that nothing
# here can start: a build for it is built and checked, and configuration
# leaves out, saying so, the tests that start its programs
# (tests/CMakeLists.txt), and the built_only test fails where a program
# of it starts after all.  "-" in the rpm column is a machine that rpm
# has no platform for: no RPM is made for it.  A row with "-" says why
# in a comment above it.
# Sets zq_architecture(), which reads a row, and zq_target_machine(), the
# machine that the build is for.
include_guard(GLOBAL)

include(${CMAKE_CURRENT_LIST_DIR}/ZqTools.cmake)

set(zq_architectures
	# debian         qemu        rpm         what no toolchain gives it
	"amd64            x86_64      x86_64"
	"musl-linux-amd64 x86_64      x86_64"
	"i386             i386        i686"
	"arm64            aarch64     aarch64"
	"armel            arm         armv5tel"
	"armhf            arm         armv7hl"
	"riscv64          riscv64     riscv64     stack_clash"  # GCC takes -fstack-clash-protection and leaves the code as it was
	"ppc64el          ppc64le     ppc64le"
	"ppc64            ppc64       ppc64"
	"powerpc          ppc         ppc"
	"s390x            s390x       s390x"
	"mips64el         mips64el    mips64el"
	"mips             mips        mips"
	"sparc64          sparc64     sparc64"
	"m68k             m68k        m68k        stack_clash"  # as for riscv64
	"alpha            alpha       alpha       guard"  # GCC guards no frame here
	"hppa             hppa        hppa        guard stack_clash"  # GCC guards no frame here, and probes none where the stack grows upwards
	"sh4              sh4         sh4         stack_clash pie"  # as for riscv64; its start files make every PIE relocate its code
	"loong64          loongarch64 loongarch64"
	# Debian's kernel starts no x32 program unless booted with
	# syscall.x32=y ("Exec format error"), qemu-user has no x32 mode
	# (qemu-x86_64: "Invalid ELF image"), and rpm has no x32 platform.
	"x32              -           -")
# The table's architectures, by Debian's name.
set(zq_architecture_names)
foreach(zq_row IN LISTS zq_architectures)
	string(REGEX MATCH "^[^ ]+" zq_name "${zq_row}")
	list(APPEND zq_architecture_names "${zq_name}")
endforeach()

# Sets `var` to dpkg-architecture's DEB_HOST_<name> for the architecture
# `arch`, or for the GNU type `gnu` where `arch` is empty; empty
# where it knows none.  Each question is asked once a run: configuration
# asks the same ones many times.
function(zq_dpkg_architecture var name arch gnu)
	if(NOT ZQ_DPKG_ARCHITECTURE)
		message(FATAL_ERROR "dpkg-architecture not found (Debian: dpkg-dev): "
			"it names the architectures of cmake/ZqArchitectures.cmake")
	endif()
	set(option -a${arch})
	if(arch STREQUAL "")
		set(option -t${gnu})
	endif()
	set(asked "ZQ_DPKG_ARCHITECTURE${option}:${name}")
	get_property(known GLOBAL PROPERTY "${asked}" SET)
	if(known)
		get_property(answer GLOBAL PROPERTY "${asked}")
		set(${var} "${answer}" PARENT_SCOPE)
		return()
	endif()
	# It warns where the compiler that it finds is for another machine.
	execute_process(COMMAND "${ZQ_DPKG_ARCHITECTURE}" ${option} -qDEB_HOST_${name}
		OUTPUT_VARIABLE answer OUTPUT_STRIP_TRAILING_WHITESPACE
		ERROR_QUIET RESULT_VARIABLE status)
	if(NOT status EQUAL 0)
		set(answer "")
	endif()
	set_property(GLOBAL PROPERTY "${asked}" "${answer}")
	set(${var} "${answer}" PARENT_SCOPE)
endfunction()

# Sets `var` to the field `field` of the architecture whose `key` is
# `value`, empty where the table has none.  Keys: debian, triple (GNU
# type) or multiarch; a triple or multiarch name is the row's only as
# dpkg-architecture spells it.  Fields: debian, qemu, rpm and cannot
# (the witnesses that say "cannot"), the row's;
# triple, multiarch, bits, endian, abi, cpu (GNU's) and arch_cpu
# (Debian's, one for every C library), dpkg-architecture's.
function(zq_architecture var field key value)
	set(${var} "" PARENT_SCOPE)
	set(dpkg_name_of_triple GNU_TYPE)
	set(dpkg_name_of_multiarch MULTIARCH)
	set(dpkg_name_of_bits ARCH_BITS)
	set(dpkg_name_of_endian ARCH_ENDIAN)
	set(dpkg_name_of_abi ARCH_ABI)
	set(dpkg_name_of_cpu GNU_CPU)
	set(dpkg_name_of_arch_cpu ARCH_CPU)
	if(NOT key MATCHES "^(debian|triple|multiarch)$"
			OR NOT field MATCHES "^(debian|qemu|rpm|cannot|triple|multiarch|bits|endian|abi|cpu|arch_cpu)$")
		message(FATAL_ERROR "zq_architecture: no key ${key} or field ${field}")
	endif()
	if(value STREQUAL "")
		return()
	endif()
	set(arch "${value}")
	if(NOT key STREQUAL "debian")
		zq_dpkg_architecture(arch ARCH "" "${value}")
		zq_dpkg_architecture(spelt ${dpkg_name_of_${key}} "${arch}" "")
		if(arch STREQUAL "" OR NOT spelt STREQUAL value)
			return()
		endif()
	endif()
	foreach(row IN LISTS zq_architectures)
		string(REGEX REPLACE " +" ";" row "${row}")
		list(GET row 0 this)
		if(this STREQUAL arch)
			if(field STREQUAL "debian")
				set(${var} "${arch}" PARENT_SCOPE)
			elseif(field MATCHES "^(qemu|rpm)$")
				list(FIND zq_architecture_columns ${field} f)
				list(GET row ${f} found)
				set(${var} "${found}" PARENT_SCOPE)
			elseif(field STREQUAL "cannot")
				list(LENGTH row length)
				if(length GREATER 3)
					list(SUBLIST row 3 -1 found)
					set(${var} "${found}" PARENT_SCOPE)
				endif()
			else()
				zq_dpkg_architecture(found ${dpkg_name_of_${field}} "${arch}" "")
				set(${var} "${found}" PARENT_SCOPE)
			endif()
			return()
		endif()
	endforeach()
endfunction()
set(zq_architecture_columns debian qemu rpm)

# Sets `var` to the machine that the C++ compiler itself says it builds
# for, as dpkg-architecture's triple for its -print-multiarch where the
# table has that (i386-linux-gnu: i686-linux-gnu; clang's
# x86_64-pc-linux-gnu: x86_64-linux-gnu), else for its -dumpmachine where
# the table has the architecture that dpkg-architecture reads in it, else
# its -dumpmachine.
function(zq_compiler_machine var)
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
	zq_architecture(row triple multiarch "${print_multiarch}")
	if(row)
		set(machine "${row}")
	elseif(NOT dumpmachine STREQUAL "")
		# A triple with a vendor (clang's x86_64-pc-linux-gnu, where its
		# -print-multiarch says nothing) is the row's as dpkg-architecture
		# reads it.
		zq_dpkg_architecture(arch ARCH "" "${dumpmachine}")
		zq_architecture(row triple debian "${arch}")
		if(row)
			set(machine "${row}")
		endif()
	endif()
	if(NOT machine)
		message(FATAL_ERROR "${command} -dumpmachine names no machine")
	endif()
	set(${var} "${machine}" PARENT_SCOPE)
endfunction()

# Sets `var` to the machine that the build is for: the cross target
# named, whether or not a toolchain file took it, else the compiler's
# own (zq_compiler_machine).  Never CMAKE_SYSTEM_PROCESSOR, which a
# toolchain file spells as its writer likes: `uname -m`'s ppc64le, armv7l.
function(zq_target_machine var)
	if(ZQ_CROSS_TARGET)
		set(${var} "${ZQ_CROSS_TARGET}" PARENT_SCOPE)
		return()
	endif()
	zq_compiler_machine(machine)
	set(${var} "${machine}" PARENT_SCOPE)
endfunction()
