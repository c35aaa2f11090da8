# SPDX-License-Identifier: ISC
# Linux on another architecture with one of Debian's cross compilers, its
# programs run under qemu-user with the target's libraries from its
# sysroot, so that the host's binfmt settings are not needed (where
# cmake/ZqArchitectures.cmake knows a qemu-user program for it).  Name the
# target by its triple:
#
#   -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/debian-cross.cmake
#   -DZQ_CROSS_TARGET=aarch64-linux-gnu
#
# Debian: g++-<triple>, qemu-user.  -DZQ_CROSS_COMPILER=clang compiles
# with clang for that target instead, linking with the same toolchain.
set(CMAKE_SYSTEM_NAME Linux)

if(NOT ZQ_CROSS_TARGET)
	message(FATAL_ERROR "debian-cross.cmake: name the target, e.g. "
		"-DZQ_CROSS_TARGET=aarch64-linux-gnu")
endif()

# The triple's first word, and the name qemu gives the same machine.
string(REGEX REPLACE "-.*" "" zq_cpu "${ZQ_CROSS_TARGET}")
set(CMAKE_SYSTEM_PROCESSOR ${zq_cpu})
include(${CMAKE_CURRENT_LIST_DIR}/../ZqArchitectures.cmake)
zq_architecture(zq_qemu qemu triple ${ZQ_CROSS_TARGET})
if(NOT zq_qemu)
	message(FATAL_ERROR "debian-cross.cmake: ${ZQ_CROSS_TARGET} has no row "
		"in cmake/ZqArchitectures.cmake")
endif()

include(${CMAKE_CURRENT_LIST_DIR}/cross-compiler.cmake)

# A machine that qemu-user cannot start ("-") is built, not run: the
# tests that start its programs are left out (tests/CMakeLists.txt).
if(NOT zq_qemu STREQUAL "-")
	set(CMAKE_CROSSCOMPILING_EMULATOR qemu-${zq_qemu} -L /usr/${ZQ_CROSS_TARGET})
endif()
