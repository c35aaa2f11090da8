# SPDX-License-Identifier: ISC
# What every target of the project is compiled with, hardening aside.
# Takes ZQ_WERROR and ZQ_SANITIZE; sets zq_warnings, zq_sanitize,
# zq_common_compile (file names in debug information), and the programs'
# own zq_program_compile and zq_program_link.
include_guard(GLOBAL)

include(${CMAKE_CURRENT_LIST_DIR}/ZqFlagProbe.cmake)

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
