# SPDX-License-Identifier: ISC
# What the toolchain itself can give, asked with none of the build's
# options, so that the tests hold the programs to it and not to the
# build's own choices: a fault in the hardening code cannot reach these.
#
# Takes ZQ_STATIC.  Sets, for the tests to inspect:
#   ZQ_TOOLCHAIN_<NAME>_PROGRAM  a probe program linked with one property
#       asked for (PIE, RELRO, NOW, NOEXECSTACK, CET), or empty where that
#       link failed; linked static where the build is;
#   ZQ_TOOLCHAIN_GUARDS          whether it guards a frame (stack protector);
#   ZQ_TOOLCHAIN_STACK_CLASH     whether it takes -fstack-clash-protection;
#   ZQ_TOOLCHAIN_CET             whether -fcf-protection=full marks code for
#       IBT and SHSTK (x86 only);
#   ZQ_TOOLCHAIN_FORTIFIES       whether it fortifies by itself when
#       optimising, so that a build need not ask;
#   ZQ_TOOLCHAIN_UCRT            whether its C runtime is Windows' UCRT, as
#       MinGW-w64's headers say (_UCRT), not msvcrt.dll.
# Each compile probe passes with -Werror alone: a flag that the target
# ignores with a warning gives nothing.
include_guard(GLOBAL)

include(${CMAKE_CURRENT_LIST_DIR}/ZqProbeSources.cmake)

set(zq_probe_dir "${PROJECT_BINARY_DIR}/CMakeFiles/zq_toolchain")
set(zq_probe_static)
if(ZQ_STATIC)
	set(zq_probe_static -static)
endif()

# Sets ZQ_TOOLCHAIN_<name>_PROGRAM to a program built with `compile` and
# linked with `link`, or to nothing where that fails.
function(zq_probe_program name compile link)
	set(program "${zq_probe_dir}/${name}-program")
	try_compile(linked "${zq_probe_dir}/${name}" SOURCES "${zq_guarded_source}"
		COMPILE_DEFINITIONS ${compile} LINK_OPTIONS ${link}
		COPY_FILE "${program}")
	if(NOT linked)
		set(program)
	endif()
	set(ZQ_TOOLCHAIN_${name}_PROGRAM "${program}" PARENT_SCOPE)
endfunction()

# Sets `var` to whether `source` compiles and links with `flags` as errors
# would have it.
function(zq_probe_compiles var source)
	list(JOIN ARGN " " flags)
	set(CMAKE_REQUIRED_FLAGS "${flags} -Werror")
	set(CMAKE_REQUIRED_LINK_OPTIONS ${ARGN})
	set(CMAKE_REQUIRED_QUIET ON)
	check_cxx_source_compiles("${source}" ${var})
endfunction()

include(CheckCXXSourceCompiles)
file(READ "${zq_guarded_source}" zq_guarded_text)

set(zq_pie_link -pie)
if(ZQ_STATIC)
	set(zq_pie_link -static-pie)
endif()
zq_probe_program(PIE -fPIE "${zq_pie_link}")
foreach(probe IN ITEMS RELRO=-Wl,-z,relro NOW=-Wl,-z,relro,-z,now
		NOEXECSTACK=-Wl,-z,noexecstack)
	string(REGEX MATCH "^([A-Z]+)=(.*)$" probe "${probe}")
	zq_probe_program(${CMAKE_MATCH_1} "" "${CMAKE_MATCH_2};${zq_probe_static}")
endforeach()
zq_probe_program(CET -fcf-protection=full "-fcf-protection=full;${zq_probe_static}")

zq_probe_compiles(ZQ_TOOLCHAIN_GUARDS "${zq_guarded_text}" -fstack-protector-strong)
zq_probe_compiles(ZQ_TOOLCHAIN_STACK_CLASH "${zq_guarded_text}" -fstack-clash-protection)
zq_probe_compiles(ZQ_TOOLCHAIN_CET [[
#if !defined(__CET__) || (__CET__ & 3) != 3
#error no IBT and SHSTK marking
#endif
int main()
{
	return 0;
}
]] -fcf-protection=full)
zq_probe_compiles(ZQ_TOOLCHAIN_FORTIFIES [[
#ifndef _FORTIFY_SOURCE
#error the compiler leaves fortification to the build
#endif
int main()
{
	return 0;
}
]] -O2)
zq_probe_compiles(ZQ_TOOLCHAIN_UCRT [[
#include <stdlib.h>
#ifndef _UCRT
#error not UCRT
#endif
int main()
{
	return 0;
}
]])
