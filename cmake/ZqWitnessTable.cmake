# SPDX-License-Identifier: ISC
# What each witness (cmake/ZqWitnesses.cmake) must say for each toolchain
# that CI builds with, as found by running its lanes, and so which say
# "cannot": a witness that wrongly says "cannot" would excuse the
# programs, and one that wrongly says yes would hold them to what the
# toolchain cannot give; each fails here instead.  A toolchain is named
# by the declared target, the compiler's id and major version, its C
# library (glibc, musl or other), and whether the link is static.  Only
# CI's presets judge (ZQ_KNOWN_TOOLCHAIN), and fail where the toolchain
# is not one of CI's or a witness has no answer for it: a user's
# toolchain that matches by name may still differ from Debian's, and is
# not judged.
#
# Takes ZQ_STATIC, and the declared target and the witnesses from the
# build description; describes known_toolchain and expected_witnesses,
# whose link witnesses the tests judge, having the probes' programs to
# read.  The compile witnesses are judged here, and again by the tests.
include_guard(GLOBAL)

include(${CMAKE_CURRENT_LIST_DIR}/ZqDescribe.cmake)

option(ZQ_KNOWN_TOOLCHAIN "Fail unless the toolchain is one of CI's, each witness's answer known (CI)" OFF)
# Flags given that refuse a property (-fno-stack-protector) take it from
# the witness as from the programs: the scratch builds that give such
# flags name the witnesses that then say "cannot".
set(ZQ_DENIED_WITNESSES "" CACHE STRING
	"Witnesses that the flags given deny, which the toolchain's row then lacks (apart by spaces)")
separate_arguments(zq_denied UNIX_COMMAND "${ZQ_DENIED_WITNESSES}")
if(NOT zq_denied)
	set(zq_denied "")
endif()

# The toolchains that CI builds with, as "target compiler-major library
# link"; in these and the rules below, * stands for any run of characters:
# these, and GCC's for each Linux architecture (below).
set(zq_ci_toolchains
	"x86_64-linux-gnu GNU-* glibc static"
	"x86_64-linux-musl GNU-* musl static"
	"x86_64-linux-gnu Clang-* glibc dynamic"
	"aarch64-linux-gnu Clang-* glibc dynamic"
	"x86_64-w64-mingw32 GNU-* other dynamic"
	"x86_64-w64-mingw32 Clang-* other dynamic"
	"x86_64-w64-mingw32ucrt GNU-* other dynamic"
	"wasm32-wasi Clang-* other dynamic")
# What the witnesses say, as defaults and the exceptions that differ,
# each with its reason: zq_expect(ON toolchain... YES witness... NO
# witness... BECAUSE why), a later rule over an earlier one.  A witness
# that no rule names for a toolchain of CI's fails configuration there.
set(zq_expectations)
function(zq_expect)
	cmake_parse_arguments(PARSE_ARGV 0 arg "" "BECAUSE" "ON;YES;NO")
	if(NOT arg_ON OR NOT (arg_YES OR arg_NO) OR NOT arg_BECAUSE
			OR arg_UNPARSED_ARGUMENTS)
		message(FATAL_ERROR "zq_expect(${ARGV}): a rule names toolchains "
			"(ON), the witnesses that say YES or NO, and BECAUSE")
	endif()
	foreach(toolchain IN LISTS arg_ON)
		foreach(answer IN ITEMS YES NO)
			foreach(witness IN LISTS arg_${answer})
				list(APPEND zq_expectations "${toolchain}|${witness}|${answer}")
			endforeach()
		endforeach()
	endforeach()
	set(zq_expectations "${zq_expectations}" PARENT_SCOPE)
endfunction()

zq_expect(ON "*" YES optimises guard stack_clash fortify pie relro bind_now noexecstack
	BECAUSE "every toolchain of CI's gives these, but as below")
zq_expect(ON "*" NO cet BECAUSE "no start files on Debian 12 or 13 are marked for CET, so no link keeps it")
zq_expect(ON "*" NO cet_code BECAUSE "-fcf-protection marks x86's code alone")
zq_expect(ON "x86_64-*" "i686-*" YES cet_code BECAUSE "x86, whose code -fcf-protection marks")
zq_expect(ON "*-musl *" NO fortify BECAUSE "musl has no fortified calls")
zq_expect(ON "x86_64-linux-musl GNU-12 musl static" NO pie
	BECAUSE "Debian 12's musl-gcc links a dynamic program for -static-pie")
# GCC's toolchain for each Linux architecture, dynamic, with the C
# library that its triple names, is CI's, and says "cannot" where the
# architecture's row says so.  Only CI's presets ask, and only they need
# dpkg-architecture's triples; an architecture that this release's dpkg
# does not know has no lane here.
include(${CMAKE_CURRENT_LIST_DIR}/ZqArchitectures.cmake)
set(zq_row_witnesses)
foreach(zq_arch IN LISTS zq_architecture_names)
	zq_architecture(zq_cannot cannot debian "${zq_arch}")
	list(APPEND zq_row_witnesses ${zq_cannot})
	set(zq_triple "")
	if(ZQ_KNOWN_TOOLCHAIN)
		zq_architecture(zq_triple triple debian "${zq_arch}")
	endif()
	if(zq_triple)
		set(zq_libc glibc)
		if(zq_triple MATCHES "-musl")
			set(zq_libc musl)
		endif()
		list(APPEND zq_ci_toolchains "${zq_triple} GNU-* ${zq_libc} dynamic")
		if(zq_cannot)
			zq_expect(ON "${zq_triple} *" NO ${zq_cannot}
				BECAUSE "cmake/ZqArchitectures.cmake, at ${zq_arch}'s row")
		endif()
	endif()
endforeach()
zq_expect(ON "aarch64-linux-gnu Clang-14 *" NO stack_clash
	BECAUSE "clang 14 probes no large frame for aarch64")
zq_expect(ON "x86_64-w64-mingw32* *" NO stack_clash
	BECAUSE "Windows probes every large frame with or without the flag")
zq_expect(ON "x86_64-w64-mingw32* *" "wasm32-wasi *" NO pie relro bind_now noexecstack
	BECAUSE "these are ELF's, and the programs are not ELF")
zq_expect(ON "wasm32-wasi *" NO stack_clash cet_code fortify
	BECAUSE "WebAssembly's stack is not the machine's, and wasi-libc has no fortified calls")

# Sets `var` to whether `toolchain` matches the `pattern` of a rule or of
# CI's toolchains.
function(zq_toolchain_matches var toolchain pattern)
	# The names hold no character that a regular expression reads but the dot.
	string(REPLACE "." "[.]" regex "${pattern}")
	string(REPLACE "*" ".*" regex "${regex}")
	set(matches OFF)
	if(toolchain MATCHES "^${regex}$")
		set(matches ON)
	endif()
	set(${var} ${matches} PARENT_SCOPE)
endfunction()

# Sets `known` to whether `toolchain` is one of CI's, `yes` and `no` to
# the witnesses that the rules say say yes or no for it.
function(zq_expected known yes no toolchain)
	set(is_known OFF)
	foreach(pattern IN LISTS zq_ci_toolchains)
		zq_toolchain_matches(matches "${toolchain}" "${pattern}")
		if(matches)
			set(is_known ON)
		endif()
	endforeach()
	set(said_yes)
	set(said_no)
	foreach(rule IN LISTS zq_expectations)
		string(REPLACE "|" ";" rule "${rule}")
		list(GET rule 0 pattern)
		list(GET rule 1 witness)
		list(GET rule 2 answer)
		zq_toolchain_matches(matches "${toolchain}" "${pattern}")
		if(matches)
			list(REMOVE_ITEM said_yes ${witness})
			list(REMOVE_ITEM said_no ${witness})
			string(TOLOWER "${answer}" answer)
			list(APPEND said_${answer} ${witness})
		endif()
	endforeach()
	set(${known} ${is_known} PARENT_SCOPE)
	set(${yes} "${said_yes}" PARENT_SCOPE)
	set(${no} "${said_no}" PARENT_SCOPE)
endfunction()

zq_described(zq_declared_target declared_target)
zq_described(zq_c_library toolchain_c_library)
zq_described(zq_witnesses witnesses)
zq_described(zq_compile_witnesses compile_witnesses)
set(zq_link dynamic)
if(ZQ_STATIC)
	set(zq_link static)
endif()
string(REGEX MATCH "^[0-9]+" zq_major "${CMAKE_CXX_COMPILER_VERSION}")
set(zq_toolchain_key
	"${zq_declared_target} ${CMAKE_CXX_COMPILER_ID}-${zq_major} ${zq_c_library} ${zq_link}")

set(zq_unknown ${zq_denied} ${zq_row_witnesses})
foreach(zq_answer IN LISTS zq_expectations)
	string(REPLACE "|" ";" zq_answer "${zq_answer}")
	list(GET zq_answer 1 zq_witness)
	list(APPEND zq_unknown ${zq_witness})
endforeach()
list(REMOVE_ITEM zq_unknown ${zq_witnesses})
if(zq_unknown)
	list(REMOVE_DUPLICATES zq_unknown)
	message(FATAL_ERROR "cmake/ZqWitnessTable.cmake, cmake/ZqArchitectures.cmake "
		"or ZQ_DENIED_WITNESSES names no witness declared "
		"(cmake/ZqWitnesses.cmake): ${zq_unknown}")
endif()

set(zq_known_toolchain OFF)
set(zq_expected_witnesses "")
set(zq_unjudged)
if(ZQ_KNOWN_TOOLCHAIN)
	zq_expected(zq_known_toolchain zq_expected_witnesses zq_expected_not
		"${zq_toolchain_key}")
	set(zq_unjudged ${zq_witnesses})
	if(zq_expected_witnesses OR zq_expected_not)
		list(REMOVE_ITEM zq_unjudged ${zq_expected_witnesses} ${zq_expected_not})
	endif()
	if(zq_denied)
		list(REMOVE_ITEM zq_expected_witnesses ${zq_denied})
	endif()
endif()

# Every witness is judged: the compile witnesses here, each way, and the
# link witnesses by Witnesses.SayWhatTheTableSays, which reads their
# probes and judges the compile witnesses again.
set(zq_said_yes)
set(zq_said_cannot)
set(zq_said_unlisted)
foreach(zq_witness IN LISTS zq_compile_witnesses)
	zq_described(zq_said toolchain_${zq_witness})
	set(zq_listed OFF)
	if(zq_witness IN_LIST zq_expected_witnesses)
		set(zq_listed ON)
	endif()
	if(zq_said)
		list(APPEND zq_said_yes ${zq_witness})
	endif()
	if(zq_known_toolchain AND zq_listed AND NOT zq_said)
		list(APPEND zq_said_cannot ${zq_witness})
	elseif(zq_known_toolchain AND zq_said AND NOT zq_listed)
		list(APPEND zq_said_unlisted ${zq_witness})
	endif()
endforeach()
list(JOIN zq_said_yes " " zq_said_yes)
message(STATUS "Hardening that this toolchain (${zq_toolchain_key}) gives "
	"its own probe programs, and so the tests ask of the programs "
	"(HACKING.md, \"Hardening witnesses\"): ${zq_said_yes}")
if(NOT ZQ_KNOWN_TOOLCHAIN)
	message(STATUS "This toolchain is not held to CI's record of its own "
		"toolchains (ZQ_KNOWN_TOOLCHAIN, which CI's lanes set): "
		"Witnesses.SayWhatTheTableSays is left out")
elseif(NOT zq_known_toolchain)
	message(FATAL_ERROR "ZQ_KNOWN_TOOLCHAIN: ${zq_toolchain_key} is not "
		"one of CI's toolchains in cmake/ZqWitnessTable.cmake; add it, and "
		"the rules for what its witnesses must say")
elseif(zq_unjudged)
	message(FATAL_ERROR "ZQ_KNOWN_TOOLCHAIN: no rule of "
		"cmake/ZqWitnessTable.cmake says what the witnesses ${zq_unjudged} "
		"must say for ${zq_toolchain_key}: add one")
elseif(zq_said_cannot)
	message(FATAL_ERROR "The witnesses ${zq_said_cannot} say that this "
		"toolchain (${zq_toolchain_key}) cannot, where the rules of "
		"cmake/ZqWitnessTable.cmake and the row of cmake/ZqArchitectures.cmake "
		"say it can: a witness or a rule is at fault")
elseif(zq_said_unlisted)
	message(FATAL_ERROR "The witnesses ${zq_said_unlisted} say that this "
		"toolchain (${zq_toolchain_key}) can, where the rules of "
		"cmake/ZqWitnessTable.cmake or the row of cmake/ZqArchitectures.cmake "
		"say not: a rule or a witness is at fault")
endif()
zq_describe(known_toolchain bool zq_known_toolchain)
zq_describe(expected_witnesses words zq_expected_witnesses)
zq_describe(denied_witnesses words zq_denied)
