# SPDX-License-Identifier: ISC
# What the tests need of this build, beside what the witnesses and the
# witness table describe, added to the build description
# (cmake/ZqDescribe.cmake), which tests/ completes and writes.  Takes the
# programs' targets,
# the install list of ZqInstall.cmake and the WASI runner's test modules.
# What the programs are held to comes from the options asked for and from
# the toolchain's own witnesses (cmake/ZqWitnesses.cmake), never from the
# flags that the build chose.
include_guard(GLOBAL)

include(${CMAKE_CURRENT_LIST_DIR}/ZqDescribe.cmake)

# The machine that the build declares it is for: the cross target named,
# whether or not a toolchain file took it, else the one that the compiler
# says it builds for (a user's toolchain file, or the host).  The tests
# check the programs' headers and the packages against it.
include(${CMAKE_CURRENT_LIST_DIR}/ZqArchitectures.cmake)
zq_target_machine(zq_declared_target)
zq_describe(declared_target text zq_declared_target)
# What dpkg-architecture says of that machine, where it is a Linux
# architecture of the table (none for Windows or WASI), the machine that
# the compiler itself builds for, and a program of the toolchain's own,
# linked as the programs are: the tests hold the programs' headers to
# these rather than to a table of machines of their own.
foreach(zq_field IN ITEMS debian bits endian abi cpu arch_cpu)
	zq_architecture(zq_declared_${zq_field} ${zq_field} triple "${zq_declared_target}")
	zq_describe(declared_${zq_field} text zq_declared_${zq_field})
endforeach()
zq_compiler_machine(zq_compiler_machine)
zq_describe(compiler_machine text zq_compiler_machine)
# Its processor and ABI, not its C library: musl-gcc says it is the
# host's gcc.
foreach(zq_field IN ITEMS arch_cpu abi)
	zq_architecture(zq_compiler_${zq_field} ${zq_field} triple "${zq_compiler_machine}")
	zq_describe(compiler_${zq_field} text zq_compiler_${zq_field})
endforeach()
zq_probe_program(linked "" "${zq_probe_static}")
zq_describe(system_processor text CMAKE_SYSTEM_PROCESSOR)
set(zq_toolchain_file "")
if(CMAKE_TOOLCHAIN_FILE)
	set(zq_toolchain_file "${CMAKE_TOOLCHAIN_FILE}")
endif()
zq_describe(toolchain_file text zq_toolchain_file)
# The CI lane that the build is, by its preset's name: the tests hold
# the name to their own table of what it means (tests/suite/lane_test.cpp).
set(ZQ_LANE "" CACHE STRING "The CI lane that this build is: its preset's name")
zq_describe(lane text ZQ_LANE)
include(${CMAKE_CURRENT_LIST_DIR}/ZqWitnessTable.cmake)

# Each program: its file, its own object and its source.  The object is
# read as the code that the tests' folder copies from it (a fat object of
# link-time optimisation without its IR), which only a build with its
# tests makes.
foreach(program IN ITEMS sign_marks greeting)
	set(zq_file "$<TARGET_FILE:${program}>")
	set(zq_object "$<TARGET_OBJECTS:${program}>")
	if(BUILD_TESTING)
		set(zq_object "${PROJECT_BINARY_DIR}/tests/${program}-code${CMAKE_CXX_OUTPUT_EXTENSION}")
	endif()
	get_target_property(zq_source ${program} SOURCES)
	set(zq_source "${PROJECT_SOURCE_DIR}/${program}/${zq_source}")
	zq_describe(${program} text zq_file)
	zq_describe(${program}_object text zq_object)
	zq_describe(${program}_source text zq_source)
endforeach()

# The programs' compile commands, for the tests to read as a build log
# is read; only these generators write them.
set(zq_compile_commands "")
if(CMAKE_GENERATOR MATCHES "Makefiles|Ninja")
	set_target_properties(sign_marks greeting PROPERTIES EXPORT_COMPILE_COMMANDS ON)
	set(zq_compile_commands "${PROJECT_BINARY_DIR}/compile_commands.json")
endif()
zq_describe(compile_commands text zq_compile_commands)

# What the build was asked for, and what it is for.  The compiler flags
# given, as their cache entries have them (the build type's of a
# single-configuration build among them), whose choices the build keeps.
string(TOUPPER "${CMAKE_BUILD_TYPE}" zq_type)
set(zq_flags_given "$CACHE{CMAKE_CXX_FLAGS}")
if(NOT zq_multi_config AND zq_type)
	string(APPEND zq_flags_given " $CACHE{CMAKE_CXX_FLAGS_${zq_type}}")
endif()
zq_describe(flags_given text zq_flags_given)
zq_describe(hardened bool ZQ_HARDENING)
zq_describe(static_link bool ZQ_STATIC)
zq_describe(sanitized bool ZQ_SANITIZE)
zq_describe(windows bool ZQ_NATIVE_WINDOWS)
set(zq_elf OFF)
if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
	set(zq_elf ON)
endif()
zq_describe(elf bool zq_elf)
set(zq_wasi OFF)
if(CMAKE_SYSTEM_NAME STREQUAL "WASI")
	set(zq_wasi ON)
endif()
zq_describe(wasi bool zq_wasi)
zq_describe(exe_suffix text CMAKE_EXECUTABLE_SUFFIX)
zq_describe(compiler_id text CMAKE_CXX_COMPILER_ID)
# The compiler's command, with its target where it takes one.
set(zq_compiler "${CMAKE_CXX_COMPILER}")
if(CMAKE_CXX_COMPILER_TARGET)
	list(APPEND zq_compiler "${CMAKE_CXX_COMPILE_OPTIONS_TARGET}${CMAKE_CXX_COMPILER_TARGET}")
endif()
zq_describe(compiler words zq_compiler)
set(zq_cross_compiler "${ZQ_CROSS_COMPILER}")
zq_describe(cross_compiler text zq_cross_compiler)
# Whether every link names KERNEL32 before the C runtime, which then
# binds what both import libraries hold.
set(zq_kernel32_first OFF)
if(CMAKE_CXX_STANDARD_LIBRARIES MATCHES "(^| )-lkernel32( |$)")
	set(zq_kernel32_first ON)
endif()
zq_describe(kernel32_first bool zq_kernel32_first)

# How its programs are read: the toolchain's binutils.  (How they are
# started, the emulator's command, is the suite's own entry.)
foreach(tool IN ITEMS nm readelf objdump)
	string(TOUPPER "CMAKE_${tool}" zq_tool)
	set(zq_tool "${${zq_tool}}")
	zq_describe(${tool} text zq_tool)
endforeach()

# The routine's driver (tests/), which a build with its tests builds.
set(zq_file "")
if(BUILD_TESTING)
	set(zq_file "$<TARGET_FILE:zq_routine_driver>")
endif()
zq_describe(routine_driver text zq_file)

# The WASI runner's own test modules (tests/wasi-run), each by its name,
# empty where the build has none: every suite's build.h names them.
include(${PROJECT_SOURCE_DIR}/tests/wasi-run/fixtures.cmake)
foreach(fixture IN LISTS zq_runner_fixtures)
	set(zq_file "")
	if(TARGET zq_runner_${fixture})
		set(zq_file "$<TARGET_FILE:zq_runner_${fixture}>")
	endif()
	zq_describe(runner_${fixture} text zq_file)
endforeach()

# Where an install puts what.
zq_describe(install_prefix text CMAKE_INSTALL_PREFIX)
foreach(dir IN ITEMS bindir mandir docdir)
	string(TOUPPER "CMAKE_INSTALL_FULL_${dir}" zq_dir)
	zq_describe(full_${dir} text ${zq_dir})
endforeach()
get_property(zq_installed_files GLOBAL PROPERTY ZQ_INSTALLED_FILES)
zq_describe(installed_files words zq_installed_files)
