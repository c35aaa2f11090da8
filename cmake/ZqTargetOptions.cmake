# SPDX-License-Identifier: ISC
include_guard(GLOBAL)

include(CheckCXXSourceCompiles)
include(CheckPIESupported)

set(zq_check_static "${CMAKE_CURRENT_LIST_DIR}/ZqCheckStatic.cmake")

# A flag counts as accepted only if a program built with it compiles and
# links without a single diagnostic: compilers warn, and go on, about flags
# they ignore for the target (GCC's stack protector on hppa, clang's unused
# arguments), and such a flag would be promised but absent.  The program
# has a frame that the stack protector guards, so that a protector whose
# guard or failure routine the C library lacks fails here too.
set(zq_probe_program [[
int main(int argc, char **argv)
{
	char buffer[16];
	char *volatile p = buffer;
	p[0] = argv[0][0];
	return p[0] == argc;
}
]])
set(zq_diagnostics "[Ww]arning:" "[Ee]rror:" "[Nn]ote:" "not supported" "unrecognized")

# Sets `var` to those of the flags that the toolchain accepts: `kind` is
# COMPILE for compiler flags, which go to the link as well (GCC asks this
# of some), or LINK for linker options.
function(zq_accepted_flags var kind)
	set(accepted)
	set(CMAKE_REQUIRED_QUIET ON)
	foreach(flag IN LISTS ARGN)
		string(MAKE_C_IDENTIFIER "ZQ_${kind}_CLEAN${flag}" check)
		if(kind STREQUAL "LINK")
			set(CMAKE_REQUIRED_LINK_OPTIONS "${flag}")
		else()
			set(CMAKE_REQUIRED_FLAGS "${flag}")
		endif()
		check_cxx_source_compiles("${zq_probe_program}" ${check}
			FAIL_REGEX ${zq_diagnostics})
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

# Each hardening flag that the toolchain refuses is left out and named,
# and what it gives is then not promised.
set(zq_hardening_promises)
if(ZQ_HARDENING)
	check_pie_supported(LANGUAGES CXX)
	set(zq_wanted_compile -fstack-protector-strong -fstack-clash-protection)
	if(CMAKE_SYSTEM_PROCESSOR MATCHES "^(x86_64|AMD64|amd64|i[3-6]86|x86)$")
		list(APPEND zq_wanted_compile -fcf-protection=full)
	endif()
	set(zq_wanted_link)
	if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
		set(zq_wanted_link LINKER:-z,relro LINKER:-z,now LINKER:-z,noexecstack)
	endif()
	zq_accepted_flags(zq_hardening_compile COMPILE ${zq_wanted_compile})
	zq_accepted_flags(zq_hardening_link LINK ${zq_wanted_link})

	set(zq_refused ${zq_wanted_compile} ${zq_wanted_link})
	list(REMOVE_ITEM zq_refused ${zq_hardening_compile} ${zq_hardening_link})
	if(zq_refused)
		list(JOIN zq_refused " " zq_refused)
		message(WARNING "The toolchain refuses ${zq_refused}: the programs "
			"are built without, and the tests expect them without.")
	endif()
	foreach(pair IN ITEMS -fstack-protector-strong=STACK_PROTECTOR
			-fcf-protection=full=CF_PROTECTION LINKER:-z,relro=RELRO
			LINKER:-z,now=BIND_NOW LINKER:-z,noexecstack=NOEXECSTACK)
		string(REGEX MATCH "^(.*)=([A-Z_]+)$" pair "${pair}")
		if(CMAKE_MATCH_1 IN_LIST zq_hardening_compile OR
				CMAKE_MATCH_1 IN_LIST zq_hardening_link)
			list(APPEND zq_hardening_promises ${CMAKE_MATCH_2})
		endif()
	endforeach()

	# Fortification only works when optimising; an earlier definition by
	# the toolchain would clash.
	list(APPEND zq_hardening_compile
		$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-U_FORTIFY_SOURCE$<SEMICOLON>-D_FORTIFY_SOURCE=3>)
	list(APPEND zq_program_compile ${zq_hardening_compile})
	list(APPEND zq_program_link ${zq_hardening_link})
	# GCC asks for the stack protector at the link as well.
	if(STACK_PROTECTOR IN_LIST zq_hardening_promises)
		list(APPEND zq_program_link -fstack-protector-strong)
	endif()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/ZqWindows.cmake)

# ON or OFF when a program's position independence is chosen here, empty
# to leave it to the toolchain (PE executables, for one, have no PIE).
set(zq_pie)
if(ZQ_HARDENING AND CMAKE_CXX_LINK_PIE_SUPPORTED)
	set(zq_pie ON)
endif()

# Sets `var` to `flag` if a program linked with it (and compiled with
# `compile`) has no interpreter and needs no shared library, and else to
# nothing, with the reason in zq_static_why.
function(zq_static_probe var flag compile)
	set(dir "${CMAKE_BINARY_DIR}/CMakeFiles/zq_static_probe")
	file(WRITE "${dir}/probe.cpp" "int main()\n{\n\treturn 0;\n}\n")
	try_compile(linked "${dir}/build" SOURCES "${dir}/probe.cpp"
		COMPILE_DEFINITIONS ${compile} LINK_OPTIONS ${flag}
		COPY_FILE "${dir}/probe")
	set(why "the link failed")
	if(linked)
		execute_process(
			COMMAND "${CMAKE_COMMAND}" -DREADELF=${CMAKE_READELF}
				-DFILE=${dir}/probe -P "${zq_check_static}"
			RESULT_VARIABLE status ERROR_VARIABLE why)
		string(REGEX REPLACE "^[^\n]* is not static: ([^\n]*).*" "\\1" why "${why}")
		if(status EQUAL 0)
			set(${var} ${flag} PARENT_SCOPE)
			return()
		endif()
	endif()
	set(${var} "" PARENT_SCOPE)
	set(zq_static_why "${why}" PARENT_SCOPE)
endfunction()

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
	if(NOT CMAKE_READELF)
		message(FATAL_ERROR
			"ZQ_STATIC=ON, but readelf was not found to verify that the "
			"programs come out static.")
	endif()
	# A static link is taken only when a program linked so is seen to be
	# static: musl-gcc, for one, accepts -static-pie and links a dynamic
	# program all the same.
	set(zq_static)
	if(ZQ_HARDENING)
		zq_static_probe(zq_static -static-pie -fPIE)
		if(NOT zq_static)
			message(STATUS "ZQ_STATIC: -static-pie does not link a static "
				"program here (${zq_static_why}); trying -static, "
				"without position independence")
		endif()
	endif()
	if(zq_static)
		# CMake's own -pie would turn -static-pie back into a dynamic
		# link, so position independence is asked for by hand.
		set(zq_pie)
		list(APPEND zq_program_compile -fPIE)
	else()
		set(zq_pie OFF)
		zq_static_probe(zq_static -static "")
	endif()
	if(NOT zq_static)
		message(FATAL_ERROR
			"ZQ_STATIC=ON, but this toolchain links no static program: "
			"with -static, ${zq_static_why}. With glibc, install its "
			"static library (Debian: libc6-dev); with musl, plain "
			"-static works once musl's static library is installed "
			"(Debian: musl-dev).")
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
	if(ZQ_NATIVE_WINDOWS)
		target_link_options(${target} PRIVATE ${zq_windows_link})
		target_link_libraries(${target} PRIVATE zq_wincompat)
	endif()
	if(ZQ_STATIC)
		add_custom_command(TARGET ${target} POST_BUILD
			COMMAND "${CMAKE_COMMAND}" -DREADELF=${CMAKE_READELF}
				-DFILE=$<TARGET_FILE:${target}> -P "${zq_check_static}"
			VERBATIM)
	endif()
endfunction()

# What the build promises of its programs, for the tests to hold them to;
# kept in the cache so that a suite built elsewhere can read it.
set(zq_promises)
if(ZQ_STATIC)
	list(APPEND zq_promises STATIC)
endif()
if(zq_pie OR "-static-pie" IN_LIST zq_static)
	list(APPEND zq_promises PIE)
endif()
if(ZQ_HARDENING)
	list(APPEND zq_promises HARDENED ${zq_hardening_promises})
endif()
if(ZQ_SANITIZE)
	list(APPEND zq_promises SANITIZED)
endif()
set(ZQ_PROMISES "${zq_promises}" CACHE INTERNAL
	"What the programs of this build are promised to be")
