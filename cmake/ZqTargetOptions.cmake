# SPDX-License-Identifier: ISC
include_guard(GLOBAL)

include(CheckCXXCompilerFlag)
include(CheckLinkerFlag)
include(CheckPIESupported)

# Sets `var` to those of the flags that the toolchain accepts: `kind` is
# COMPILE for compiler flags, LINK for linker options.
function(zq_accepted_flags var kind)
	set(accepted)
	foreach(flag IN LISTS ARGN)
		string(MAKE_C_IDENTIFIER "ZQ_${kind}_ACCEPTS${flag}" check)
		if(kind STREQUAL "LINK")
			check_linker_flag(CXX "${flag}" ${check})
		else()
			check_cxx_compiler_flag("${flag}" ${check})
		endif()
		if(${check})
			list(APPEND accepted "${flag}")
		endif()
	endforeach()
	set(${var} ${accepted} PARENT_SCOPE)
endfunction()

set(zq_warnings)
if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
	set(zq_warnings -Wall -Wextra -Wpedantic -Wconversion -Wshadow)
	if(ZQ_WERROR)
		list(APPEND zq_warnings -Werror)
	endif()
endif()

set(zq_sanitize)
if(ZQ_SANITIZE)
	set(zq_sanitize -fsanitize=${ZQ_SANITIZE} -fno-sanitize-recover=all
		-fno-omit-frame-pointer)
endif()

# The programs need no exceptions or RTTI, and must load no C++ runtime.
zq_accepted_flags(zq_program_compile COMPILE -fno-exceptions)
zq_accepted_flags(zq_no_rtti COMPILE -fno-rtti)
if(zq_no_rtti)
	list(APPEND zq_program_compile $<$<COMPILE_LANGUAGE:CXX>:-fno-rtti>)
endif()
zq_accepted_flags(zq_program_link LINK LINKER:--as-needed)

# Debug information names the tree's files relative to its top, so that a
# program's bytes, and with them its build-id, do not depend on where the
# tree or the build was.  The build's own mapping comes last: it is the
# more specific, and the last matching mapping wins.
foreach(option IN ITEMS -ffile-prefix-map -fdebug-prefix-map)
	zq_accepted_flags(zq_prefix_map COMPILE ${option}=/old=new)
	if(zq_prefix_map)
		list(APPEND zq_program_compile
			${option}=${PROJECT_SOURCE_DIR}=.
			${option}=${PROJECT_BINARY_DIR}=build)
		break()
	endif()
endforeach()

if(ZQ_HARDENING)
	check_pie_supported(LANGUAGES CXX)
	zq_accepted_flags(zq_hardening_compile COMPILE
		-fstack-protector-strong
		-fstack-clash-protection)
	if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$")
		zq_accepted_flags(zq_cf_protection COMPILE -fcf-protection=full)
		list(APPEND zq_hardening_compile ${zq_cf_protection})
	endif()
	# Fortification only works when optimising; an earlier definition by
	# the toolchain would clash.
	list(APPEND zq_hardening_compile
		$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE$<SEMICOLON>-D_FORTIFY_SOURCE=3>)
	zq_accepted_flags(zq_hardening_link LINK
		LINKER:-z,relro LINKER:-z,now LINKER:-z,noexecstack)
	list(APPEND zq_program_compile ${zq_hardening_compile})
	list(APPEND zq_program_link ${zq_hardening_link})
endif()

# ON or OFF when a program's position independence is chosen here, empty
# to leave it to the toolchain (PE executables, for one, have no PIE).
set(zq_pie)
if(ZQ_HARDENING AND CMAKE_CXX_LINK_PIE_SUPPORTED)
	set(zq_pie ON)
endif()
if(ZQ_STATIC)
	if(NOT CMAKE_SYSTEM_NAME STREQUAL "Linux")
		message(FATAL_ERROR
			"ZQ_STATIC=ON builds fully static programs on Linux only. "
			"On ${CMAKE_SYSTEM_NAME} the C runtime is a shared library "
			"(under MSYS2, msys-2.0.dll) that cannot be linked "
			"statically; configure with -DZQ_STATIC=OFF.")
	endif()
	if(ZQ_SANITIZE)
		message(FATAL_ERROR
			"ZQ_STATIC=ON and ZQ_SANITIZE cannot be combined: the "
			"sanitizer runtimes are shared libraries.")
	endif()
	set(zq_static)
	if(ZQ_HARDENING)
		set(CMAKE_REQUIRED_FLAGS -fPIE)
		zq_accepted_flags(zq_static LINK -static-pie)
		unset(CMAKE_REQUIRED_FLAGS)
	endif()
	if(zq_static)
		# CMake's own -pie would turn -static-pie back into a dynamic
		# link, so position independence is asked for by hand.
		set(zq_pie)
		list(APPEND zq_program_compile -fPIE)
	else()
		set(zq_pie OFF)
		zq_accepted_flags(zq_static LINK -static)
	endif()
	if(NOT zq_static)
		message(FATAL_ERROR
			"ZQ_STATIC=ON, but the toolchain cannot link a static "
			"program; is the static C library installed (Debian: "
			"libc6-dev)?")
	endif()
	list(APPEND zq_program_link ${zq_static})
endif()

# Options for every target of the project: language level, warnings and
# sanitizers.
function(zq_target_options target)
	set_target_properties(${target} PROPERTIES
		CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON CXX_EXTENSIONS OFF)
	target_compile_options(${target} PRIVATE ${zq_warnings} ${zq_sanitize})
	target_link_options(${target} PRIVATE ${zq_sanitize})
endfunction()

# Options for the programs and their objects: footprint, hardening and
# static linking on top of the common ones.
function(zq_program_options target)
	zq_target_options(${target})
	if(NOT "${zq_pie}" STREQUAL "")
		set_target_properties(${target} PROPERTIES
			POSITION_INDEPENDENT_CODE ${zq_pie})
	endif()
	target_compile_options(${target} PRIVATE ${zq_program_compile})
	target_link_options(${target} PRIVATE ${zq_program_link})
endfunction()
