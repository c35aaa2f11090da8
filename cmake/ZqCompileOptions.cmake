# SPDX-License-Identifier: ISC
# What the project's targets are compiled with, hardening aside, each as
# an INTERFACE target whose flags the toolchain was seen to take.  Takes
# ZQ_WERROR, ZQ_SANITIZE, ZQ_PREFIX_MAP and BUILD_TESTING; makes
# zq::warnings, zq::sanitize, zq::debug_paths (file names in debug
# information) and the programs' own zq::footprint and zq::code_objects.
include_guard(GLOBAL)

include(${CMAKE_CURRENT_LIST_DIR}/ZqFlagProbe.cmake)

zq_options_target(warnings)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
	set(zq_wanted -Wall -Wextra -Wpedantic -Wconversion -Wshadow)
	if(ZQ_WERROR)
		list(APPEND zq_wanted -Werror)
	endif()
	zq_accepted_flags(zq_flags COMPILE ${zq_wanted})
	target_compile_options(zq_warnings INTERFACE ${zq_flags})
endif()

# A sanitizer asked for and refused would leave the suite testing
# unsanitized programs: it fails here instead.
zq_options_target(sanitize)
if(ZQ_SANITIZE)
	set(zq_flags -fsanitize=${ZQ_SANITIZE} -fno-sanitize-recover=all
		-fno-omit-frame-pointer)
	zq_builds_cleanly(zq_clean "${zq_flags}" "${zq_flags}")
	if(NOT zq_clean)
		message(FATAL_ERROR "ZQ_SANITIZE: this toolchain does not build "
			"cleanly with ${zq_flags}")
	endif()
	target_compile_options(zq_sanitize INTERFACE ${zq_flags})
	target_link_options(zq_sanitize INTERFACE ${zq_flags})
endif()

# The programs need no exceptions or RTTI, and must load no C++ runtime.
zq_options_target(footprint)
zq_accepted_flags(zq_flags COMPILE -fno-exceptions)
target_compile_options(zq_footprint INTERFACE ${zq_flags})
zq_accepted_flags(zq_flags COMPILE -fno-rtti)
if(zq_flags)
	target_compile_options(zq_footprint INTERFACE $<$<COMPILE_LANGUAGE:CXX>:-fno-rtti>)
endif()
zq_accepted_flags(zq_flags LINK LINKER:--as-needed)
target_link_options(zq_footprint INTERFACE ${zq_flags})

# Debug information names the tree's files relative to its top, so that a
# target's bytes, and with them a program's build-id, do not depend on
# where the tree or the build was.  The build's own mapping comes last: it
# is the more specific, and the last matching mapping wins.  An RPM
# distribution's debugedit finds the sources by their full paths and
# rewrites those itself: ZQ_PREFIX_MAP=OFF leaves the paths to it.
zq_options_target(debug_paths)
if(ZQ_PREFIX_MAP)
	foreach(option IN ITEMS -ffile-prefix-map -fdebug-prefix-map)
		zq_accepted_flags(zq_flags COMPILE ${option}=/old=new)
		if(zq_flags)
			target_compile_options(zq_debug_paths INTERFACE
				${option}=${PROJECT_SOURCE_DIR}=.
				${option}=${PROJECT_BINARY_DIR}=build)
			break()
		endif()
	endforeach()
endif()

# The suite reads the programs' code in their objects, which link-time
# optimisation leaves beside its IR only in a fat object: where the flags
# given ask for slim ones (openSUSE's -flto=auto), a build with its tests
# makes the programs' fat.  The link still optimises, from the IR.
include(${CMAKE_CURRENT_LIST_DIR}/ZqFlagWords.cmake)
zq_options_target(code_objects)
string(TOUPPER "${CMAKE_BUILD_TYPE}" zq_config)
separate_arguments(zq_given UNIX_COMMAND
	"${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${zq_config}}")
zq_switch_on(zq_lto lto ${zq_given})
zq_switch_on(zq_fat fat-lto-objects ${zq_given})
# A clang that refuses -ffat-lto-objects (Debian 12's 14) makes objects
# of LLVM bitcode alone: the suite reads the code that clang compiles of
# each, as the ThinLTO backend compiles a module that imports nothing
# (ZqObjectCode.cmake), and zq_object_from_ir says so.
set(zq_object_from_ir OFF)
if(BUILD_TESTING AND zq_lto AND NOT zq_fat)
	zq_accepted_flags(zq_flags COMPILE -ffat-lto-objects)
	if(NOT zq_flags AND CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
		message(STATUS "The flags given make LLVM bitcode objects, and clang "
			"refuses -ffat-lto-objects: the suite reads the code that clang "
			"compiles of the programs' bitcode")
		set(zq_object_from_ir ON)
	elseif(NOT zq_flags)
		message(FATAL_ERROR "The flags given ask for link-time optimisation, "
			"whose objects then hold no code for the test suite to read, and "
			"the toolchain refuses -ffat-lto-objects: configure with "
			"-DBUILD_TESTING=OFF, or without -flto")
	else()
		message(STATUS "The flags given make slim LTO objects: the programs' "
			"are made fat, for the test suite to read their code")
		target_compile_options(zq_code_objects INTERFACE ${zq_flags})
	endif()
endif()
