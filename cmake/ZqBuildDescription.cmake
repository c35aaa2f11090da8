# SPDX-License-Identifier: ISC
# What the test suite needs of this build, as CMake code in
# zq_build_description, and for the host's suite built apart for a build
# for another machine (ZQ_TESTED_BUILD) in zq-programs.cmake.  Takes the programs' targets, the install list of
# ZqInstall.cmake, the witnesses of ZqWitnesses.cmake and, for WASI, the
# runner's test modules (zq_runner_fixtures, from tests/wasi-run).
include_guard(GLOBAL)

get_property(zq_multi_config GLOBAL PROPERTY GENERATOR_IS_MULTI_CONFIG)

# The machine that the build declares it is for: the cross target named,
# whether or not a toolchain file took it, else what the toolchain file or
# the host names.  The tests check the programs' headers against it.
if(ZQ_CROSS_TARGET)
	set(zq_declared_target "${ZQ_CROSS_TARGET}")
elseif(CMAKE_CROSSCOMPILING)
	set(zq_declared_target "${CMAKE_SYSTEM_PROCESSOR}-${CMAKE_SYSTEM_NAME}")
else()
	set(zq_declared_target "${CMAKE_HOST_SYSTEM_PROCESSOR}-${CMAKE_HOST_SYSTEM_NAME}")
endif()
include(${CMAKE_CURRENT_LIST_DIR}/ZqWitnessTable.cmake)

# The programs' compile commands, for the tests to read as a build log
# is read; only these generators write them.
set(zq_compile_commands)
if(CMAKE_GENERATOR MATCHES "Makefiles|Ninja")
	set_target_properties(sign_marks greeting PROPERTIES EXPORT_COMPILE_COMMANDS ON)
	set(zq_compile_commands "${PROJECT_BINARY_DIR}/compile_commands.json")
endif()

# What the test suite needs of this build: read here by its own suite,
# and from zq-programs.cmake by the host's suite built apart
# (ZQ_TESTED_BUILD).  What the programs are
# held to comes from the options asked for and from the toolchain's own
# witnesses (cmake/ZqWitnesses.cmake), never from the flags that the
# build chose.
get_property(zq_installed_files GLOBAL PROPERTY ZQ_INSTALLED_FILES)
get_target_property(zq_sign_marks_sources sign_marks SOURCES)
get_target_property(zq_greeting_sources greeting SOURCES)
set(zq_sanitized OFF)
if(ZQ_SANITIZE)
	set(zq_sanitized ON)
endif()
# Whether every link names KERNEL32 before the C runtime, which then
# binds what both import libraries hold.
set(zq_kernel32_first OFF)
if(CMAKE_CXX_STANDARD_LIBRARIES MATCHES "(^| )-lkernel32( |$)")
	set(zq_kernel32_first ON)
endif()
set(zq_build_description "\
set(zq_sign_marks \"$<TARGET_FILE:sign_marks>\")
set(zq_sign_marks_object \"$<TARGET_OBJECTS:sign_marks>\")
set(zq_sign_marks_source \"${CMAKE_CURRENT_SOURCE_DIR}/sign_marks/${zq_sign_marks_sources}\")
set(zq_greeting \"$<TARGET_FILE:greeting>\")
set(zq_greeting_object \"$<TARGET_OBJECTS:greeting>\")
set(zq_greeting_source \"${CMAKE_CURRENT_SOURCE_DIR}/greeting/${zq_greeting_sources}\")
set(zq_compile_commands \"${zq_compile_commands}\")
set(zq_declared_target \"${zq_declared_target}\")
set(zq_hardened ${ZQ_HARDENING})
set(zq_static ${ZQ_STATIC})
set(zq_sanitized ${zq_sanitized})
set(zq_emulator \"${CMAKE_CROSSCOMPILING_EMULATOR}\")
set(zq_nm \"${CMAKE_NM}\")
set(zq_readelf \"${CMAKE_READELF}\")
set(zq_objdump \"${CMAKE_OBJDUMP}\")
set(zq_toolchain_pie_program \"${ZQ_TOOLCHAIN_PIE_PROGRAM}\")
set(zq_toolchain_relro_program \"${ZQ_TOOLCHAIN_RELRO_PROGRAM}\")
set(zq_toolchain_now_program \"${ZQ_TOOLCHAIN_NOW_PROGRAM}\")
set(zq_toolchain_noexecstack_program \"${ZQ_TOOLCHAIN_NOEXECSTACK_PROGRAM}\")
set(zq_toolchain_cet_program \"${ZQ_TOOLCHAIN_CET_PROGRAM}\")
set(zq_toolchain_guards ${ZQ_TOOLCHAIN_GUARDS})
set(zq_toolchain_stack_clash ${ZQ_TOOLCHAIN_STACK_CLASH})
set(zq_toolchain_cet ${ZQ_TOOLCHAIN_CET})
set(zq_toolchain_fortify ${ZQ_TOOLCHAIN_FORTIFY})
set(zq_toolchain_fortifies ${ZQ_TOOLCHAIN_FORTIFIES})
set(zq_toolchain_optimises ${ZQ_TOOLCHAIN_OPTIMISES})
set(zq_toolchain_ucrt ${ZQ_TOOLCHAIN_UCRT})
set(zq_toolchain_mingw_major ${ZQ_TOOLCHAIN_MINGW_MAJOR})
set(zq_kernel32_first ${zq_kernel32_first})
set(zq_toolchain_c_library \"${ZQ_TOOLCHAIN_C_LIBRARY}\")
set(zq_compiler_id \"${CMAKE_CXX_COMPILER_ID}\")
set(zq_cross_compiler \"${ZQ_CROSS_COMPILER}\")
set(zq_guard_calls \"${zq_guard_calls}\")
set(zq_end_branches \"${zq_end_branches}\")
set(zq_cet_features \"${zq_cet_features}\")
set(zq_known_toolchain ${zq_known_toolchain})
set(zq_expected_witnesses \"${zq_expected_witnesses}\")
set(zq_native_windows ${ZQ_NATIVE_WINDOWS})
set(zq_executable_format \"${CMAKE_EXECUTABLE_FORMAT}\")
set(zq_system_name \"${CMAKE_SYSTEM_NAME}\")
set(zq_exe_suffix \"${CMAKE_EXECUTABLE_SUFFIX}\")
set(zq_install_prefix \"${CMAKE_INSTALL_PREFIX}\")
set(zq_full_bindir \"${CMAKE_INSTALL_FULL_BINDIR}\")
set(zq_full_mandir \"${CMAKE_INSTALL_FULL_MANDIR}\")
set(zq_full_docdir \"${CMAKE_INSTALL_FULL_DOCDIR}\")
set(zq_installed_files \"${zq_installed_files}\")
")
# The routine's driver, which a build with its tests builds.
if(BUILD_TESTING)
	string(APPEND zq_build_description
		"set(zq_routine_driver \"$<TARGET_FILE:zq_routine_driver>\")\n")
endif()
# The WASI runner's own test modules (tests/wasi-run), each by its name.
foreach(fixture IN LISTS zq_runner_fixtures)
	string(APPEND zq_build_description
		"set(zq_runner_${fixture} \"$<TARGET_FILE:zq_runner_${fixture}>\")\n")
endforeach()
if(NOT zq_multi_config)
	file(GENERATE OUTPUT "${PROJECT_BINARY_DIR}/zq-programs.cmake"
		CONTENT "${zq_build_description}")
endif()
