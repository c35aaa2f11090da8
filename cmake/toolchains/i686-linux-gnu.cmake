# SPDX-License-Identifier: ISC
# i686 Linux with Debian's g++-i686-linux-gnu, run under qemu-i386 (Debian:
# qemu-user).
set(zq_triple i686-linux-gnu)
set(CMAKE_SYSTEM_PROCESSOR i686)
set(zq_qemu qemu-i386)
include(${CMAKE_CURRENT_LIST_DIR}/debian-cross.cmake)
