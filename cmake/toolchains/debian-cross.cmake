# SPDX-License-Identifier: ISC
# Shared by the toolchain files for Debian's cross compilers: each sets
# zq_triple (e.g. aarch64-linux-gnu), CMAKE_SYSTEM_PROCESSOR and zq_qemu,
# the qemu-user program that runs the target's programs, with the target's
# libraries from its sysroot, leaving the host's binfmt settings alone.
set(CMAKE_SYSTEM_NAME Linux)

set(CMAKE_C_COMPILER ${zq_triple}-gcc)
set(CMAKE_CXX_COMPILER ${zq_triple}-g++)

set(CMAKE_FIND_ROOT_PATH /usr/${zq_triple})
set(CMAKE_FIND_ROOT_PATH_MODE_PROGRAM NEVER)
set(CMAKE_FIND_ROOT_PATH_MODE_LIBRARY ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_INCLUDE ONLY)
set(CMAKE_FIND_ROOT_PATH_MODE_PACKAGE ONLY)

set(CMAKE_CROSSCOMPILING_EMULATOR ${zq_qemu} -L /usr/${zq_triple})
