# SPDX-License-Identifier: ISC
# WASI command modules, which CMake 3.25 does not know: modules are named
# .wasm, and nothing else differs from a generic system.
include(Platform/Generic)
set(CMAKE_EXECUTABLE_SUFFIX .wasm)
