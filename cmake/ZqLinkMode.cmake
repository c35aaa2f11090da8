# SPDX-License-Identifier: ISC
# How the programs are linked, decided here alone, with the one check of a
# static program.  Takes ZQ_STATIC, ZQ_HARDENING and ZQ_SANITIZE; sets
# zq_link_mode (static-pie, static, pie or default), zq_pie (whether
# targets are position-independent) and zq_check_static, the script that
# checks a program is static.
include_guard(GLOBAL)

include(CheckCXXSourceCompiles)
include(CheckPIESupported)
include(${CMAKE_CURRENT_LIST_DIR}/ZqFlagProbe.cmake)
set(zq_check_static "${CMAKE_CURRENT_LIST_DIR}/ZqCheckStatic.cmake")

# CMake's own check takes a linker that warns and ignores -pie (wasm-ld)
# for one that links PIE: the flag must also link cleanly.  A PIE that
# needs text relocations (sh4's start files have them) is not taken: its
# code is writable while the loader relocates it, which defeats much of
# what PIE is for.  -z text makes the linker refuse such a PIE.
set(zq_pie OFF)
if(ZQ_HARDENING)
	check_pie_supported(LANGUAGES CXX)
	zq_accepted_flags(zq_pie_link LINK -pie)
	if(CMAKE_CXX_LINK_PIE_SUPPORTED AND zq_pie_link)
		list(JOIN CMAKE_CXX_COMPILE_OPTIONS_PIE " " CMAKE_REQUIRED_FLAGS)
		set(CMAKE_REQUIRED_LINK_OPTIONS ${CMAKE_CXX_LINK_OPTIONS_PIE} LINKER:-z,text)
		set(CMAKE_REQUIRED_QUIET ON)
		check_cxx_source_compiles("${zq_probe_program}" ZQ_PIE_WITHOUT_TEXTREL
			FAIL_REGEX ${zq_diagnostics})
		unset(CMAKE_REQUIRED_FLAGS)
		unset(CMAKE_REQUIRED_LINK_OPTIONS)
		if(ZQ_PIE_WITHOUT_TEXTREL)
			set(zq_pie ON)
		else()
			message(WARNING "A PIE needs text relocations here: the programs "
				"are not position-independent.")
		endif()
	endif()
endif()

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
elseif(zq_pie)
	set(zq_link_mode pie)
endif()
