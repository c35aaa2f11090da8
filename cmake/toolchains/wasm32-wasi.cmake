# SPDX-License-Identifier: ISC
# WebAssembly: the programs as WASI command modules, built with clang and
# lld (wasm-ld) against Debian's wasi-libc, with compiler-rt's builtins
# (Debian: clang, lld, wasi-libc, libclang-rt-N-dev-wasm32 for clang N)
# and no C++ runtime, and run under node (Debian: nodejs) by the project's
# own runner: ZQ_WASI_HOST=node (the default) is wasi-run.mjs on node's
# node:wasi, and shim is wasi-shim/wasi-run-shim.mjs on npm's
# @bjorn3/browser_wasi_shim, installed there by npm ci (Debian: npm).
# ZQ_WASI_SYSROOT names another WASI sysroot (wasi-sdk's, say); by default
# clang's own is used, and checked for the C library and the builtins.
set(CMAKE_SYSTEM_NAME WASI)
set(CMAKE_SYSTEM_PROCESSOR wasm32)
list(APPEND CMAKE_MODULE_PATH "${CMAKE_CURRENT_LIST_DIR}")

list(APPEND CMAKE_TRY_COMPILE_PLATFORM_VARIABLES ZQ_CROSS_TARGET ZQ_WASI_SYSROOT
	ZQ_WASI_HOST)
if(NOT ZQ_CROSS_TARGET)
	set(ZQ_CROSS_TARGET wasm32-wasi)
endif()
set(CMAKE_C_COMPILER clang)
set(CMAKE_CXX_COMPILER clang++)
set(CMAKE_C_COMPILER_TARGET ${ZQ_CROSS_TARGET})
set(CMAKE_CXX_COMPILER_TARGET ${ZQ_CROSS_TARGET})
if(ZQ_WASI_SYSROOT)
	set(CMAKE_SYSROOT "${ZQ_WASI_SYSROOT}")
endif()

# clang's major version names Debian's builtins and LLVM's binutils.
execute_process(COMMAND clang -dumpversion OUTPUT_VARIABLE zq_clang_version
	OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "^[0-9]+" zq_clang_major "${zq_clang_version}")

# What the link needs, asked of clang: the C library and the builtins.
set(zq_sysroot_flags)
if(ZQ_WASI_SYSROOT)
	set(zq_sysroot_flags "--sysroot=${ZQ_WASI_SYSROOT}")
endif()
foreach(query IN ITEMS -print-file-name=libc.a
		"-rtlib=compiler-rt;-print-libgcc-file-name")
	execute_process(COMMAND clang --target=${ZQ_CROSS_TARGET} ${zq_sysroot_flags} ${query}
		OUTPUT_VARIABLE zq_found OUTPUT_STRIP_TRAILING_WHITESPACE
		COMMAND_ERROR_IS_FATAL ANY)
	if(NOT IS_ABSOLUTE "${zq_found}" OR NOT EXISTS "${zq_found}")
		message(FATAL_ERROR "wasm32-wasi.cmake: clang finds no ${zq_found} for "
			"${ZQ_CROSS_TARGET}: install wasi-libc and "
			"libclang-rt-${zq_clang_major}-dev-wasm32 (Debian), or name a "
			"sysroot with ZQ_WASI_SYSROOT")
	endif()
endforeach()

# No C++ runtime: the programs need none, and the target has none.
set(CMAKE_EXE_LINKER_FLAGS_INIT -nostdlib++)

# After an optimising link clang runs binaryen's wasm-opt wherever PATH
# has one, and wasm-opt drops the modules' proc_exit import: every link,
# the probes' too, is the linker's alone.  clang 19 takes --no-wasm-opt;
# clang 14 has no such flag, and runs no wasm-opt after a link whose last
# -O is -O0, which changes nothing else there (the objects are compiled
# apart, without LTO).
execute_process(COMMAND clang --target=${ZQ_CROSS_TARGET} --no-wasm-opt -###
		-nostdlib /dev/null -o /dev/null
	RESULT_VARIABLE zq_no_wasm_opt OUTPUT_QUIET ERROR_QUIET)
if(zq_no_wasm_opt EQUAL 0)
	string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " --no-wasm-opt")
else()
	string(APPEND CMAKE_EXE_LINKER_FLAGS_INIT " -O0")
endif()

# GNU binutils cannot read WebAssembly objects; LLVM's can, named
# plainly or by clang's version (Debian: llvm).
foreach(tool IN ITEMS ar nm ranlib objdump objcopy strip)
	string(TOUPPER "${tool}" name)
	find_program(CMAKE_${name} NAMES llvm-${tool} llvm-${tool}-${zq_clang_major}
		NO_CMAKE_FIND_ROOT_PATH REQUIRED)
endforeach()

find_program(ZQ_NODE NAMES node nodejs REQUIRED)
# The runners are the project's own programs, beside their own tests.
get_filename_component(zq_runners "${CMAKE_CURRENT_LIST_DIR}/../../tests/wasi-run" ABSOLUTE)
set(ZQ_WASI_HOST node CACHE STRING "The WASI host the modules run under: node or shim")
set_property(CACHE ZQ_WASI_HOST PROPERTY STRINGS node shim)
if(ZQ_WASI_HOST STREQUAL "node")
	set(zq_wasi_runner "${zq_runners}/wasi-run.mjs")
elseif(ZQ_WASI_HOST STREQUAL "shim")
	set(zq_shim "${zq_runners}/wasi-shim")
	if(NOT EXISTS "${zq_shim}/node_modules/@bjorn3/browser_wasi_shim/package.json")
		message(FATAL_ERROR "wasm32-wasi.cmake: ZQ_WASI_HOST=shim needs the shim "
			"installed: run `npm ci --prefix \"${zq_shim}\"`")
	endif()
	set(zq_wasi_runner "${zq_shim}/wasi-run-shim.mjs")
else()
	message(FATAL_ERROR "wasm32-wasi.cmake: ZQ_WASI_HOST is node or shim, "
		"not ${ZQ_WASI_HOST}")
endif()
set(CMAKE_CROSSCOMPILING_EMULATOR "${ZQ_NODE}" --no-warnings "${zq_wasi_runner}")
