# SPDX-License-Identifier: ISC
# Which witnesses say yes for each toolchain that CI builds with, as
# found by running its lanes, and so which say "cannot": a witness that
# wrongly says "cannot" would excuse the programs, and one that wrongly
# says yes would hold them to what the toolchain cannot give; each fails
# here instead.  A toolchain is named by
# the declared target, the compiler's id (with its major version where
# Debian's releases differ), its C library (glibc, musl or other), and whether
# the link is static.  Only CI's presets judge (ZQ_KNOWN_TOOLCHAIN), and
# fail where the toolchain is not here: a user's toolchain that matches a
# row by name may still differ from Debian's, and is not judged.
#
# Takes ZQ_STATIC, and the declared target and the witnesses from the
# build description; describes known_toolchain and expected_witnesses,
# whose link witnesses (pie, relro, bind_now, noexecstack, cet) the tests
# judge, having the probes' programs to read.  The compile witnesses
# (optimises, guard, stack_clash, cet_code, fortify) are judged here.
include_guard(GLOBAL)

include(${CMAKE_CURRENT_LIST_DIR}/ZqDescribe.cmake)

option(ZQ_KNOWN_TOOLCHAIN "Fail unless the toolchain is in the witness table (CI)" OFF)
# Flags given that refuse a property (-fno-stack-protector) take it from
# the witness as from the programs: the scratch builds that give such
# flags name the witnesses that then say "cannot".
set(ZQ_DENIED_WITNESSES "" CACHE STRING
	"Witnesses that the flags given deny, which the toolchain's row then lacks (apart by spaces)")
separate_arguments(zq_denied UNIX_COMMAND "${ZQ_DENIED_WITNESSES}")

# Every glibc link here gives PIE, RELRO, BIND_NOW and a stack that is not
# executable; no start files on Debian 12 or 13 are marked for CET, so
# none keeps it.
set(zq_linked "pie relro bind_now noexecstack")
set(zq_witness_table
	"x86_64-linux-gnu GNU glibc dynamic: optimises guard stack_clash cet_code fortify ${zq_linked}"
	"x86_64-linux-gnu GNU glibc static: optimises guard stack_clash cet_code fortify ${zq_linked}"
	"x86_64-linux-gnu Clang glibc dynamic: optimises guard stack_clash cet_code fortify ${zq_linked}"
	"i686-linux-gnu GNU glibc dynamic: optimises guard stack_clash cet_code fortify ${zq_linked}"
	# musl has no fortified calls; its -static-pie links a dynamic program
	# on Debian 12.
	"x86_64-linux-musl GNU musl dynamic: optimises guard stack_clash cet_code ${zq_linked}"
	"x86_64-linux-musl GNU-12 musl static: optimises guard stack_clash cet_code relro bind_now noexecstack"
	"x86_64-linux-musl GNU musl static: optimises guard stack_clash cet_code ${zq_linked}"
	"aarch64-linux-gnu GNU glibc dynamic: optimises guard stack_clash fortify ${zq_linked}"
	"arm-linux-gnueabi GNU glibc dynamic: optimises guard stack_clash fortify ${zq_linked}"
	"arm-linux-gnueabihf GNU glibc dynamic: optimises guard stack_clash fortify ${zq_linked}"
	"powerpc64le-linux-gnu GNU glibc dynamic: optimises guard stack_clash fortify ${zq_linked}"
	"powerpc64-linux-gnu GNU glibc dynamic: optimises guard stack_clash fortify ${zq_linked}"
	"powerpc-linux-gnu GNU glibc dynamic: optimises guard stack_clash fortify ${zq_linked}"
	"s390x-linux-gnu GNU glibc dynamic: optimises guard stack_clash fortify ${zq_linked}"
	"mips64el-linux-gnuabi64 GNU glibc dynamic: optimises guard stack_clash fortify ${zq_linked}"
	"mips-linux-gnu GNU glibc dynamic: optimises guard stack_clash fortify ${zq_linked}"
	"sparc64-linux-gnu GNU glibc dynamic: optimises guard stack_clash fortify ${zq_linked}"
	# GCC takes -fstack-clash-protection here and leaves the code as it was.
	"riscv64-linux-gnu GNU glibc dynamic: optimises guard fortify ${zq_linked}"
	"m68k-linux-gnu GNU glibc dynamic: optimises guard fortify ${zq_linked}"
	# GCC guards no frame for alpha or hppa, and probes none for hppa,
	# where the stack grows upwards.
	"alpha-linux-gnu GNU glibc dynamic: optimises stack_clash fortify ${zq_linked}"
	"hppa-linux-gnu GNU glibc dynamic: optimises fortify ${zq_linked}"
	"loongarch64-linux-gnu GNU glibc dynamic: optimises guard stack_clash fortify ${zq_linked}"
	# sh4's start files make every PIE relocate its code.
	"sh4-linux-gnu GNU glibc dynamic: optimises guard fortify relro bind_now noexecstack"
	# clang 14 probes no large frame for aarch64.
	"aarch64-linux-gnu Clang-14 glibc dynamic: optimises guard fortify ${zq_linked}"
	"aarch64-linux-gnu Clang glibc dynamic: optimises guard stack_clash fortify ${zq_linked}"
	# Windows probes every large frame with or without the flag.
	"x86_64-w64-mingw32 GNU other dynamic: optimises guard cet_code fortify"
	"x86_64-w64-mingw32 Clang other dynamic: optimises guard cet_code fortify"
	"x86_64-w64-mingw32ucrt GNU other dynamic: optimises guard cet_code fortify"
	"wasm32-wasi Clang other dynamic: optimises guard"
)

zq_described(zq_declared_target declared_target)
zq_described(zq_c_library toolchain_c_library)
set(zq_link dynamic)
if(ZQ_STATIC)
	set(zq_link static)
endif()
string(REGEX MATCH "^[0-9]+" zq_major "${CMAKE_CXX_COMPILER_VERSION}")
set(zq_toolchain_key "${zq_declared_target} ${CMAKE_CXX_COMPILER_ID} ${zq_c_library} ${zq_link}")

# A row for this compiler's major version comes before one for any.
set(zq_known_toolchain OFF)
set(zq_expected_witnesses "")
set(zq_keys)
if(ZQ_KNOWN_TOOLCHAIN)
	set(zq_keys
		"${zq_declared_target} ${CMAKE_CXX_COMPILER_ID}-${zq_major} ${zq_c_library} ${zq_link}"
		"${zq_toolchain_key}")
endif()
foreach(key IN LISTS zq_keys)
	foreach(row IN LISTS zq_witness_table)
		string(FIND "${row}" "${key}: " at)
		if(at EQUAL 0 AND NOT zq_known_toolchain)
			set(zq_known_toolchain ON)
			string(LENGTH "${key}: " at)
			string(SUBSTRING "${row}" ${at} -1 zq_expected_witnesses)
			separate_arguments(zq_expected_witnesses)
			if(zq_denied)
				list(REMOVE_ITEM zq_expected_witnesses ${zq_denied})
			endif()
		endif()
	endforeach()
endforeach()

set(zq_said_yes)
set(zq_said_cannot)
set(zq_unknown ${zq_expected_witnesses} ${zq_denied})
list(REMOVE_ITEM zq_unknown optimises guard stack_clash cet_code fortify pie
	relro bind_now noexecstack cet)
if(zq_unknown)
	message(FATAL_ERROR "cmake/ZqWitnessTable.cmake or ZQ_DENIED_WITNESSES names no witness ${zq_unknown}")
endif()
set(zq_said_unlisted)
foreach(witness IN ITEMS optimises guard stack_clash cet_code fortify)
	zq_described(zq_said toolchain_${witness})
	set(zq_listed OFF)
	if(witness IN_LIST zq_expected_witnesses)
		set(zq_listed ON)
	endif()
	if(zq_said)
		list(APPEND zq_said_yes ${witness})
	endif()
	if(zq_known_toolchain AND zq_listed AND NOT zq_said)
		list(APPEND zq_said_cannot ${witness})
	elseif(zq_known_toolchain AND zq_said AND NOT zq_listed)
		list(APPEND zq_said_unlisted ${witness})
	endif()
endforeach()
list(JOIN zq_said_yes " " zq_said_yes)
message(STATUS "Hardening that this toolchain (${zq_toolchain_key}, version "
	"${zq_major}) gives its own probe programs, and so the tests ask of the "
	"programs (HACKING.md, \"Hardening witnesses\"): ${zq_said_yes}")
if(zq_said_cannot)
	message(FATAL_ERROR "The witnesses ${zq_said_cannot} say that this "
		"toolchain (${zq_toolchain_key}) cannot, where it can: a witness "
		"is at fault (cmake/ZqWitnesses.cmake)")
elseif(zq_said_unlisted)
	message(FATAL_ERROR "The witnesses ${zq_said_unlisted} say that this "
		"toolchain (${zq_toolchain_key}) can, where its row in "
		"cmake/ZqWitnessTable.cmake says not: the row or a witness is at fault")
elseif(NOT ZQ_KNOWN_TOOLCHAIN)
	message(STATUS "This toolchain is not held to CI's record of its own "
		"toolchains (ZQ_KNOWN_TOOLCHAIN, which CI's lanes set): "
		"Witnesses.SayWhatTheTableSays is left out")
elseif(NOT zq_known_toolchain)
	message(FATAL_ERROR "ZQ_KNOWN_TOOLCHAIN: ${zq_toolchain_key} (version "
		"${zq_major}) is not in cmake/ZqWitnessTable.cmake; add what its "
		"witnesses must say")
endif()
zq_describe(known_toolchain bool zq_known_toolchain)
zq_describe(expected_witnesses words zq_expected_witnesses)
