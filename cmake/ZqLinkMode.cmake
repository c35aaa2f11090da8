# SPDX-License-Identifier: ISC
# How the programs are linked, decided here alone, with the one check of a
# static program.  Takes ZQ_STATIC, ZQ_HARDENING and ZQ_SANITIZE; makes
# zq::pie, position independence where the toolchain links PIE, for any
# target of the build, and zq::link_mode, how the programs link, its
# ZQ_LINK_MODE property saying which (static-pie, static, pie or default);
# sets zq_check_static(), which checks a program is static where that is
# the mode.
include_guard(GLOBAL)

include(CheckPIESupported)
include(${CMAKE_CURRENT_LIST_DIR}/ZqFlagProbe.cmake)

# CMake's own check takes a linker that warns and ignores -pie (wasm-ld)
# for one that links PIE: the flag must also link cleanly.  A PIE that
# needs text relocations (sh4's start files have them) is not taken: its
# code is writable while the loader relocates it, which defeats much of
# what PIE is for.  -z text makes the linker refuse such a PIE.
# A choice of the flags given (-fno-PIE, -no-pie: Debian's hardening=-pie)
# is kept: CMake's own -fPIE and -pie would come after it and undo it.
zq_options_target(pie)
set(zq_pie OFF)
string(TOUPPER "${CMAKE_BUILD_TYPE}" zq_config)
separate_arguments(zq_given UNIX_COMMAND
	"${CMAKE_CXX_FLAGS} ${CMAKE_CXX_FLAGS_${zq_config}}")
separate_arguments(zq_given_link UNIX_COMMAND
	"${CMAKE_EXE_LINKER_FLAGS} ${CMAKE_EXE_LINKER_FLAGS_${zq_config}}")
set(zq_pie_given)
foreach(zq_kind IN ITEMS "zq_given:^-f(no-)?(pie|PIE|pic|PIC)$" "zq_given_link:^-(no-)?pie$")
	string(REGEX MATCH "^([a-z_]+):(.*)$" zq_kind "${zq_kind}")
	set(zq_pattern "${CMAKE_MATCH_2}")
	set(zq_last)
	foreach(zq_word IN LISTS ${CMAKE_MATCH_1})
		if(zq_word MATCHES "${zq_pattern}")
			set(zq_last "${zq_word}")
		endif()
	endforeach()
	if(zq_last MATCHES "^-f?no-")
		set(zq_pie_given "${zq_last}")
	endif()
endforeach()
if(zq_pie_given)
	message(STATUS "The flags given choose ${zq_pie_given}: the programs are "
		"not made position-independent")
elseif(ZQ_HARDENING)
	check_pie_supported(LANGUAGES CXX)
	zq_accepted_flags(zq_pie_link LINK -pie)
	if(CMAKE_CXX_LINK_PIE_SUPPORTED AND zq_pie_link)
		zq_builds_cleanly(zq_pie "${CMAKE_CXX_COMPILE_OPTIONS_PIE}"
			"${CMAKE_CXX_LINK_OPTIONS_PIE};LINKER:-z,text")
		if(zq_pie)
			set_target_properties(zq_pie PROPERTIES
				INTERFACE_POSITION_INDEPENDENT_CODE ON)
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
				-DFILE=${dir}/probe -DWHY=${dir}/why
				-P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/scripts/ZqCheckStatic.cmake"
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

zq_options_target(link_mode)
set_target_properties(zq_link_mode PROPERTIES ZQ_LINK_MODE ${zq_link_mode})
if(zq_link_mode STREQUAL "static-pie")
	# CMake's own -pie would turn -static-pie back into a dynamic link, so
	# position independence is asked for by hand.
	target_compile_options(zq_link_mode INTERFACE -fPIE)
	target_link_options(zq_link_mode INTERFACE -static-pie)
elseif(zq_link_mode STREQUAL "static")
	set_target_properties(zq_link_mode PROPERTIES
		INTERFACE_POSITION_INDEPENDENT_CODE OFF)
	target_link_options(zq_link_mode INTERFACE -static)
elseif(zq_link_mode STREQUAL "pie")
	target_link_libraries(zq_link_mode INTERFACE zq::pie)
endif()

# Checks, after each link of the program `target`, that it came out static
# where the link mode says so, and removes it where it did not.
function(zq_check_static target)
	get_target_property(mode zq_link_mode ZQ_LINK_MODE)
	if(mode MATCHES "^static")
		add_custom_command(TARGET ${target} POST_BUILD
			COMMAND "${CMAKE_COMMAND}" -DREADELF=${CMAKE_READELF}
				-DFILE=$<TARGET_FILE:${target}>
				-P "${CMAKE_CURRENT_FUNCTION_LIST_DIR}/scripts/ZqCheckStatic.cmake"
			VERBATIM)
	endif()
endfunction()
