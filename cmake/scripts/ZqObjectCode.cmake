# SPDX-License-Identifier: ISC
# Copies a program's object as the code that its compiler made, for the
# suite to read (tests/CMakeLists.txt): a fat object of link-time
# optimisation also holds the compiler's IR, which nm reads through the
# LTO plugin in place of the code, so the copy goes without it.  Fails
# where no code is left, as of a slim object, which holds the IR alone.
# Takes OBJECT, CODE (the copy), OBJCOPY and NM; with OBJCOPY empty
# (WebAssembly's tools drop no sections, and make no IR here) the object
# is copied whole.  With COMPILER (clang, and TARGET, its target where
# one is named), an object of LLVM bitcode is compiled to code, at -O2
# as lld's ThinLTO backend compiles each module by default: the programs
# import no other module's code.
cmake_minimum_required(VERSION 3.20)

if(COMPILER)
	file(READ "${OBJECT}" magic LIMIT 4 HEX)
	if(magic STREQUAL "4243c0de")
		set(target)
		if(TARGET)
			set(target "--target=${TARGET}")
		endif()
		execute_process(COMMAND "${COMPILER}" ${target} -O2 -x ir -c "${OBJECT}" -o "${CODE}"
			RESULT_VARIABLE failed ERROR_VARIABLE error)
		if(failed)
			message(FATAL_ERROR "${COMPILER} could not compile ${OBJECT}'s bitcode: ${error}")
		endif()
		return()
	endif()
endif()

if(NOT OBJCOPY)
	execute_process(COMMAND "${CMAKE_COMMAND}" -E copy "${OBJECT}" "${CODE}"
		COMMAND_ERROR_IS_FATAL ANY)
	return()
endif()
execute_process(COMMAND "${OBJCOPY}" --wildcard "--remove-section=.gnu.lto_*"
		"${OBJECT}" "${CODE}"
	RESULT_VARIABLE failed ERROR_VARIABLE error)
if(failed)
	message(FATAL_ERROR "${OBJCOPY} could not copy ${OBJECT}: ${error}")
endif()
execute_process(COMMAND "${NM}" -P "${CODE}"
	OUTPUT_VARIABLE symbols RESULT_VARIABLE failed ERROR_VARIABLE error)
# Each program's object defines main: in .text (T), or, where functions
# are called through descriptors (ppc64's ELFv1), in .opd (D).
if(failed OR NOT symbols MATCHES "(^|\n)main [TD] ")
	file(REMOVE "${CODE}")
	message(FATAL_ERROR "${OBJECT} holds no code of its own for the suite "
		"to read (${NM} -P: ${error}${symbols}): a slim object of link-time "
		"optimisation holds the compiler's IR alone, and -ffat-lto-objects "
		"keeps the code beside it")
endif()
