# SPDX-License-Identifier: ISC
include_guard(GLOBAL)

include(CheckCXXSourceCompiles)
include(CheckPIESupported)

include(${CMAKE_CURRENT_LIST_DIR}/ZqProbeSources.cmake)
set(zq_check_static "${CMAKE_CURRENT_LIST_DIR}/ZqCheckStatic.cmake")

# A flag counts as accepted only if a program built with it compiles and
# links without a single diagnostic: compilers warn, and go on, about flags
# they ignore for the target (GCC's stack protector on hppa, clang's unused
# arguments), and such a flag would be asked for but absent.  The program
# has a frame that the stack protector guards, so that a protector whose
# guard or failure routine the C library lacks fails here too.
file(READ "${zq_guarded_source}" zq_probe_program)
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
# target's bytes, and with them a program's build-id, do not depend on
# where the tree or the build was.  The build's own mapping comes last: it
# is the more specific, and the last matching mapping wins.
set(zq_common_compile)
foreach(option IN ITEMS -ffile-prefix-map -fdebug-prefix-map)
	zq_accepted_flags(zq_prefix_map COMPILE ${option}=/old=new)
	if(zq_prefix_map)
		set(zq_common_compile
			${option}=${PROJECT_SOURCE_DIR}=.
			${option}=${PROJECT_BINARY_DIR}=build)
		break()
	endif()
endforeach()

# Each hardening flag that the toolchain refuses is left out and named,
# and the programs go without it.  The flags go to every target
# that the build compiles, the test runner included.
set(zq_hardening_compile)
set(zq_hardening_link)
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
			"are built without.")
	endif()
	# GCC asks for the stack protector at the link as well.
	if(-fstack-protector-strong IN_LIST zq_hardening_compile)
		list(APPEND zq_hardening_link -fstack-protector-strong)
	endif()

	# Fortification works only when optimising.  A level that the user
	# or a distribution chose, in the flags or as the compiler's own
	# default, is kept.
	string(TOUPPER "${CMAKE_BUILD_TYPE}" zq_config)
	set(CMAKE_REQUIRED_FLAGS -O2)
	set(CMAKE_REQUIRED_QUIET ON)
	check_cxx_source_compiles([[
#ifdef _FORTIFY_SOURCE
#error the compiler fortifies by itself
#endif
int main()
{
	return 0;
}
]] ZQ_COMPILER_LEAVES_FORTIFY)
	unset(CMAKE_REQUIRED_FLAGS)
	if(ZQ_COMPILER_LEAVES_FORTIFY AND
			NOT "${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${zq_config}}" MATCHES "_FORTIFY_SOURCE")
		list(APPEND zq_hardening_compile
			$<$<CONFIG:Release,RelWithDebInfo,MinSizeRel>:-D_FORTIFY_SOURCE=3>)
	endif()
endif()

include(${CMAKE_CURRENT_LIST_DIR}/ZqWindows.cmake)

# Sets `var` to why a program linked with `flag` (and compiled with
# `compile`) is not static, as the one static check finds, or to nothing
# where it is.
function(zq_static_probe var flag compile)
	set(dir "${CMAKE_BINARY_DIR}/CMakeFiles/zq_static_probe")
	try_compile(linked "${dir}/build" SOURCES "${zq_empty_source}"
		COMPILE_DEFINITIONS ${compile} LINK_OPTIONS ${flag}
		COPY_FILE "${dir}/probe")
	set(why "the link failed")
	if(linked)
		set(why)
		execute_process(
			COMMAND "${CMAKE_COMMAND}" -DREADELF=${CMAKE_READELF}
				-DFILE=${dir}/probe -DWHY=${dir}/why -P "${zq_check_static}"
			OUTPUT_QUIET ERROR_QUIET)
		if(EXISTS "${dir}/why")
			file(READ "${dir}/why" why)
			file(REMOVE "${dir}/why")
		endif()
	endif()
	set(${var} "${why}" PARENT_SCOPE)
endfunction()

# How the programs are linked, decided here alone: static-pie or static
# (ZQ_STATIC), pie (hardened, where the toolchain links PIE), or default,
# the toolchain's own choice (PE executables, for one, have no PIE).
set(zq_link_mode default)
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
	set(zq_why)
	if(ZQ_HARDENING)
		zq_static_probe(zq_why -static-pie -fPIE)
		if(zq_why)
			message(STATUS "ZQ_STATIC: -static-pie does not link a static "
				"program here (${zq_why}); trying -static, "
				"without position independence")
		else()
			set(zq_link_mode static-pie)
		endif()
	endif()
	if(NOT zq_link_mode STREQUAL "static-pie")
		zq_static_probe(zq_why -static "")
		if(zq_why)
			message(FATAL_ERROR
				"ZQ_STATIC=ON, but this toolchain links no static program: "
				"with -static, ${zq_why}. With glibc, install its "
				"static library (Debian: libc6-dev); with musl, plain "
				"-static works once musl's static library is installed "
				"(Debian: musl-dev).")
		endif()
		set(zq_link_mode static)
	endif()
elseif(ZQ_HARDENING AND CMAKE_CXX_LINK_PIE_SUPPORTED)
	set(zq_link_mode pie)
endif()

# Hardening for any target of the build, third-party ones included, linked
# position-independent where the programs are.
function(zq_hardening_options target)
	if(ZQ_HARDENING AND CMAKE_CXX_LINK_PIE_SUPPORTED)
		set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
	endif()
	target_compile_options(${target} PRIVATE ${zq_hardening_compile})
	target_link_options(${target} PRIVATE ${zq_hardening_link})
endfunction()

# Options for every target of the project: language level, warnings,
# sanitizers, hardening and file names in debug information.
function(zq_target_options target)
	set_target_properties(${target} PROPERTIES
		CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON CXX_EXTENSIONS OFF)
	target_compile_options(${target} PRIVATE ${zq_warnings} ${zq_sanitize}
		${zq_common_compile})
	target_link_options(${target} PRIVATE ${zq_sanitize})
	zq_hardening_options(${target})
endfunction()

# Options for the programs and their objects: footprint and the link mode
# on top of the common ones.
function(zq_program_options target)
	zq_target_options(${target})
	target_compile_options(${target} PRIVATE ${zq_program_compile})
	target_link_options(${target} PRIVATE ${zq_program_link})
	if(zq_link_mode STREQUAL "static-pie")
		# CMake's own -pie would turn -static-pie back into a dynamic
		# link, so position independence is asked for by hand.
		set_property(TARGET ${target} PROPERTY POSITION_INDEPENDENT_CODE)
		target_compile_options(${target} PRIVATE -fPIE)
		target_link_options(${target} PRIVATE -static-pie)
	elseif(zq_link_mode STREQUAL "static")
		set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
		target_link_options(${target} PRIVATE -static)
	endif()
	if(ZQ_NATIVE_WINDOWS)
		target_link_options(${target} PRIVATE ${zq_windows_link})
		target_link_libraries(${target} PRIVATE zq_wincompat)
	endif()
	if(zq_link_mode MATCHES "^static")
		add_custom_command(TARGET ${target} POST_BUILD
			COMMAND "${CMAKE_COMMAND}" -DREADELF=${CMAKE_READELF}
				-DFILE=$<TARGET_FILE:${target}> -P "${zq_check_static}"
			VERBATIM)
	endif()
endfunction()
