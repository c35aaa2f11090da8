# SPDX-License-Identifier: ISC
# WASI, which CMake 3.25 does not know: a generic system.  CMake 3.31 has
# a WASI platform of its own, and takes it before this one; the modules'
# suffix is the project's (ZqTargets.cmake), whichever file is read.
include(Platform/Generic)
