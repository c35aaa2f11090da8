# SPDX-License-Identifier: ISC
# aarch64 Linux with Debian's g++-aarch64-linux-gnu, run under qemu-aarch64
# (Debian: qemu-user).
set(zq_triple aarch64-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR aarch64)
set(zq_qemu qemu-aarch64)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
