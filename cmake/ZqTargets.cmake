# SPDX-License-Identifier: ISC
# What the project's targets link, from the modules that chose it:
# zq::common for every target of the project, and zq::program for the
# programs and their empty twins.  Takes the targets of ZqCompileOptions,
# ZqHardening, ZqLinkMode and ZqWindows; sets the language level for
# every target, and for WASI CMAKE_EXECUTABLE_SUFFIX.
include_guard(GLOBAL)

include(${CMAKE_CURRENT_LIST_DIR}/ZqFlagProbe.cmake)

# WASI modules are named .wasm.  CMake 3.31 has a WASI platform of its
# own, which leaves the suffix empty and is taken before the project's:
# set here, after every Platform file, it names the targets, the install
# list and the build description alike.
if(CMAKE_SYSTEM_NAME STREQUAL "WASI")
	set(CMAKE_EXECUTABLE_SUFFIX .wasm)
endif()

set(CMAKE_CXX_STANDARD 17)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)

# Warnings, sanitizers, hardening and file names in debug information.
# A target that is not a program takes position independence from
# zq::pie; a program, from its link mode.
zq_options_target(common)
target_link_libraries(zq_common INTERFACE
	zq::warnings zq::sanitize zq::debug_paths zq::hardening)

# The programs: footprint, objects that hold their code, and the link
# mode on top of the common options, and on a native Windows runtime its
# own write().
zq_options_target(program)
target_link_libraries(zq_program INTERFACE
	zq::common zq::footprint zq::code_objects zq::link_mode zq::windows)
