# SPDX-License-Identifier: ISC
# What the toolchain itself can give, asked with none of the build's
# options, so that the tests hold the programs to it and not to the
# build's own choices: a fault in the hardening code cannot reach these.
# Each witness is a probe built with one property asked for and then the
# flags given (a distribution's, say) that the programs are built with
# too, whose choice of that property (-fno-stack-protector) the build
# keeps and so stands in the probe as well; it says yes only where the
# probe's own bytes show that property:
# a compiler that takes a flag quietly and does nothing with it (GCC's
# stack protector for hppa) gives nothing.  A probe that was built but
# cannot be read fails configuration: read as "cannot", it would excuse
# the programs.
#
# Each witness is declared once, by zq_witness() below: its name, its
# probe, the promise it vouches for and the tests that hold the programs
# to it.  The witness table (cmake/ZqWitnessTable.cmake) judges every
# witness declared, and the tests read the list from the description.
#
# Takes ZQ_STATIC.  Describes (cmake/ZqDescribe.cmake), for the tests to
# inspect:
#   witnesses, link_witnesses, compile_witnesses  the names declared, all
#       and by kind; witness_<name>_promise and witness_<name>_tests
#       (ctest's names, {program} for each program) of each, and
#       witness_<name>_denied_tests, those that hold the programs to lack
#       it where the flags given deny it;
#   toolchain_<name>_program  a probe program linked with one property
#       asked for (pie, relro, bind_now, noexecstack, cet), or empty
#       where that link failed; linked static where the build is;
# and, from probe objects read with the toolchain's binutils:
#   toolchain_guard           whether a guarded frame calls a guard
#       failure routine (guard_calls) with -fstack-protector-strong;
#   toolchain_stack_clash     whether the code of a frame larger than a
#       page differs with -fstack-clash-protection from that with
#       -fno-stack-clash-protection;
#   toolchain_cet_code        whether -fcf-protection=full puts an
#       end-branch (end_branches) in the code and, in ELF objects, the
#       IBT and SHSTK property (cet_features) in its note (x86 only);
#   toolchain_fortify         whether _FORTIFY_SOURCE at 2 turns a copy
#       into a checked call (__memcpy_chk) when optimising;
#   toolchain_fortifies       whether it does so with no _FORTIFY_SOURCE
#       in the flags given, so that a build need not ask;
#   toolchain_optimises       whether the flags given, with the build
#       type's as their cache entry has them (the user's, or CMake's
#       compiler modules' and the toolchain file's), fold a routine
#       called once into its caller;
# and from what the headers say:
#   toolchain_ucrt            whether its C runtime is Windows' UCRT, as
#       MinGW-w64's headers say (_UCRT), not msvcrt.dll;
#   toolchain_mingw_major     MinGW-w64's major version, whose start-up
#       the Windows programs link, or 0 where the headers are not its;
#   toolchain_c_library       glibc where the headers define __GLIBC__,
#       musl for Linux headers that name no other C library (musl defines
#       no macro of its own), else other.
include_guard(GLOBAL)

include(${CMAKE_CURRENT_LIST_DIR}/ZqDescribe.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ZqFlagProbe.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ZqProbeSources.cmake)

set(zq_probe_dir "${PROJECT_BINARY_DIR}/CMakeFiles/zq_toolchain")
set(zq_probe_sources "${PROJECT_SOURCE_DIR}/cmake/probes")
set(zq_probe_static)
if(ZQ_STATIC)
	set(zq_probe_static -static)
endif()

# What the probes' bytes show, and the tests look for in the programs'.
set(zq_guard_calls __stack_chk_fail __stack_chk_fail_local)
set(zq_end_branches endbr64 endbr32)
set(zq_cet_features IBT SHSTK)
foreach(name IN ITEMS guard_calls end_branches cet_features)
	zq_describe(${name} words zq_${name})
endforeach()

# Puts the flags that follow before the flags given in `var`, in the
# caller's scope, for its probes.
macro(zq_ask_first var)
	string(JOIN " " ${var} ${ARGN} "${${var}}")
endmacro()

# Describes toolchain_<name>_program: a program built with `compile` and
# linked with `link`, or nothing where that fails.
function(zq_probe_program name compile link)
	set(CMAKE_TRY_COMPILE_CONFIGURATION "${CMAKE_BUILD_TYPE}")
	set(program "${zq_probe_dir}/${name}-program")
	zq_ask_first(CMAKE_CXX_FLAGS ${compile})
	zq_ask_first(CMAKE_EXE_LINKER_FLAGS ${link})
	try_compile(linked "${zq_probe_dir}/${name}" SOURCES "${zq_guarded_source}"
		COPY_FILE "${program}")
	if(NOT linked)
		set(program "")
	endif()
	zq_describe(toolchain_${name}_program text program)
endfunction()

# Declares the witness NAME, which vouches that the toolchain gives
# PROMISE and which the tests TEST (ctest's names, "{program}" standing
# for each program) hold the programs to; DENIED_TEST, those that hold
# them to lack it where the flags given deny it (ZQ_DENIED_WITNESSES).
# Either LINKED, a link witness: the probe program built with COMPILE
# and linked with LINK (toolchain_NAME_program), which the tests read;
# or PROBE, a compile witness: the function that sets its one argument
# to whether the toolchain gives it (toolchain_NAME).  Each witness that
# a flag given can deny has a DENIED_TEST, which reads the programs as
# its TEST does, expecting the reverse.  fortify has none: its probe sets
# its level in its source, past every flag, so that it says what the
# headers give whatever level the flags choose, and no flag denies it;
# the level that they choose, -U_FORTIFY_SOURCE too, compile_flags holds
# the programs' commands to, as every choice of theirs.  optimises is
# denied by a last -O0, of the flags given or of the build type's.
function(zq_witness)
	cmake_parse_arguments(PARSE_ARGV 0 arg "LINKED" "NAME;PROBE;PROMISE"
		"COMPILE;LINK;TEST;DENIED_TEST")
	get_property(declared GLOBAL PROPERTY ZQ_WITNESSES)
	if(NOT arg_NAME MATCHES "^[a-z_]+$" OR arg_NAME IN_LIST declared
			OR NOT arg_PROMISE OR NOT arg_TEST OR arg_UNPARSED_ARGUMENTS
			OR arg_KEYWORDS_MISSING_VALUES
			OR (arg_LINKED AND arg_PROBE) OR NOT (arg_LINKED OR arg_PROBE))
		message(FATAL_ERROR "zq_witness(${ARGV}): a witness is declared "
			"once, by a name, LINKED or a PROBE, a PROMISE and a TEST, and "
			"a DENIED_TEST that names its tests")
	endif()
	set(name ${arg_NAME})
	if(arg_LINKED)
		zq_probe_program(${name} "${arg_COMPILE}" "${arg_LINK}")
		set(kind link)
	else()
		cmake_language(CALL ${arg_PROBE} said)
		zq_describe(toolchain_${name} bool said)
		set(kind compile)
	endif()
	set_property(GLOBAL APPEND PROPERTY ZQ_WITNESSES ${name})
	set_property(GLOBAL APPEND PROPERTY ZQ_${kind}_WITNESSES ${name})
	set(denied "${arg_DENIED_TEST}")
	if(NOT denied)
		set(denied "")
	endif()
	zq_describe(witness_${name}_promise text arg_PROMISE)
	zq_describe(witness_${name}_tests words arg_TEST)
	zq_describe(witness_${name}_denied_tests words denied)
endfunction()

# The link witnesses: the tests read their probes as they read the
# programs (tests/suite/elf_test.cpp), and hold the programs to lack
# what the flags given deny.
set(zq_pie_link -pie)
if(ZQ_STATIC)
	set(zq_pie_link -static-pie)
endif()
set(zq_hardened_test "Programs/Hardened.HasWhatTheToolchainGives/{program}_")
set(zq_unhardened_test "Programs/Unhardened.LacksWhatTheFlagsDeny/{program}_")
zq_witness(NAME pie LINKED COMPILE -fPIE LINK ${zq_pie_link}
	PROMISE "position-independent, with no text relocation"
	TEST "${zq_hardened_test}pie" DENIED_TEST "${zq_unhardened_test}pie")
zq_witness(NAME relro LINKED LINK -Wl,-z,relro ${zq_probe_static}
	PROMISE "a GNU_RELRO segment"
	TEST "${zq_hardened_test}relro" DENIED_TEST "${zq_unhardened_test}relro")
zq_witness(NAME bind_now LINKED LINK -Wl,-z,relro,-z,now ${zq_probe_static}
	PROMISE "bound at start (full RELRO)"
	TEST "${zq_hardened_test}bind_now" DENIED_TEST "${zq_unhardened_test}bind_now")
zq_witness(NAME noexecstack LINKED LINK -Wl,-z,noexecstack ${zq_probe_static}
	PROMISE "a stack that is not executable"
	TEST "${zq_hardened_test}noexecstack" DENIED_TEST "${zq_unhardened_test}noexecstack")
# The linker keeps the control-flow property only where every object in
# the link has it, the toolchain's start files included: the probe shows
# whether this toolchain can keep it at all.
zq_witness(NAME cet LINKED COMPILE -fcf-protection=full
	LINK -fcf-protection=full ${zq_probe_static}
	PROMISE "marked for IBT and SHSTK"
	TEST "${zq_hardened_test}cet" DENIED_TEST "${zq_unhardened_test}cet")

# An object compiled for link-time optimisation holds the compiler's IR,
# which nm reads through the LTO plugin without the calls that only code
# generation makes, and which holds no code at all where it is slim:
# -fno-lto, after the flags given, has the probe compiled to code, as an
# LTO link would compile it.  Debug information, which changes no code,
# names the flags, and objdump names addresses after its labels: -g0, so
# that two forms of a probe differ only in their code.
zq_accepted_flags(zq_probe_code COMPILE -fno-lto -g0)

# Sets `var` to the object (in an archive) that `source` compiles to with
# the flags given and then the remaining arguments, or to nothing where it
# does not compile; an object that objdump cannot read fails
# configuration.  Each is alone in a folder named `name`, as `object`, so
# that two listings of objects differ only where the objects do.
function(zq_probe_object var name source)
	set(dir "${zq_probe_dir}/${name}")
	set(CMAKE_TRY_COMPILE_TARGET_TYPE STATIC_LIBRARY)
	set(CMAKE_TRY_COMPILE_CONFIGURATION "${CMAKE_BUILD_TYPE}")
	try_compile(built "${dir}/build" SOURCES "${source}"
		COMPILE_DEFINITIONS ${ARGN} ${zq_probe_code} COPY_FILE "${dir}/object"
		OUTPUT_VARIABLE output)
	set(zq_probe_output "${output}" PARENT_SCOPE)
	set(object)
	if(built)
		set(object "${dir}/object")
		zq_listing(sections "${object}" OBJDUMP -h)
		set(why)
		if(sections MATCHES "[.]gnu[.]lto_")
			set(why "it holds the compiler's IR for link-time optimisation")
		elseif(NOT sections MATCHES "Sections:")
			set(why "objdump -h shows no sections in it")
		endif()
		if(why)
			message(FATAL_ERROR "The probe ${source}, compiled with the "
				"flags given (${CMAKE_CXX_FLAGS}) and ${ARGN} "
				"${zq_probe_code}, cannot be read: ${why} (${object})")
		endif()
	endif()
	set(${var} "${object}" PARENT_SCOPE)
endfunction()

# Sets `var` to what `tool` (the toolchain's NM, OBJDUMP or READELF) says
# of `object` with the remaining arguments, or to nothing where there is
# no object.  A tool that fails on an object fails configuration.
function(zq_listing var object tool)
	set(listing)
	if(object)
		get_filename_component(dir "${object}" DIRECTORY)
		get_filename_component(file "${object}" NAME)
		if(NOT CMAKE_${tool})
			message(FATAL_ERROR "The toolchain has no ${tool} (CMAKE_${tool}) "
				"to read the probe ${object}")
		endif()
		execute_process(COMMAND "${CMAKE_${tool}}" ${ARGN} "${file}"
			WORKING_DIRECTORY "${dir}" OUTPUT_VARIABLE listing
			RESULT_VARIABLE failed ERROR_VARIABLE error)
		if(failed)
			message(FATAL_ERROR "${CMAKE_${tool}} ${ARGN} could not read the "
				"probe ${object}: ${error}")
		endif()
	endif()
	set(${var} "${listing}" PARENT_SCOPE)
endfunction()

# Sets `var` to whether `object` leaves one of the symbols named to the
# link.
function(zq_calls var object)
	zq_listing(listing "${object}" NM -P -u)
	list(JOIN ARGN "|" names)
	set(found OFF)
	if(listing MATCHES "(^|\n)(${names}) U")
		set(found ON)
	endif()
	set(${var} ${found} PARENT_SCOPE)
endfunction()

# Sets `var` to the object that zq_probe_object() makes, where one that is
# not made fails configuration: a probe that asks for nothing that a
# toolchain may lack builds wherever the flags given build anything.
function(zq_control_object var name source)
	zq_probe_object(object ${name} "${source}" ${ARGN})
	if(NOT object)
		message(FATAL_ERROR "The probe ${source} did not compile with the "
			"flags given (${CMAKE_CXX_FLAGS}) and ${ARGN}:\n${zq_probe_output}")
	endif()
	set(${var} "${object}" PARENT_SCOPE)
endfunction()

# Sets `var` to the object that zq_probe_object() makes with the flag
# `asked` before the flags given and the remaining arguments after them.
function(zq_asked_object var name source asked)
	zq_ask_first(CMAKE_CXX_FLAGS ${asked})
	zq_probe_object(object ${name} "${source}" ${ARGN})
	set(zq_probe_output "${zq_probe_output}" PARENT_SCOPE)
	set(${var} "${object}" PARENT_SCOPE)
endfunction()

# The compile witnesses, read at configuration: each probe is a function
# that sets its argument to whether the toolchain gives its property.
function(zq_guard_probe var)
	zq_asked_object(object guarded "${zq_guarded_source}" -fstack-protector-strong)
	zq_calls(said "${object}" ${zq_guard_calls})
	set(${var} ${said} PARENT_SCOPE)
endfunction()
zq_witness(NAME guard PROBE zq_guard_probe
	PROMISE "a guarded frame that calls a guard failure routine"
	TEST "Programs/Guarded.FrameWhereTheToolchainCan/sign_marks"
	DENIED_TEST "Programs/Unprotected.FrameWhereTheFlagsDeny/sign_marks")

# The toolchain's code without the protection, asked for after the flags
# given, against the code with it, asked for before them, so that flags
# given that choose it do not make the two alike, and flags given that
# refuse it do.  A compiler that takes neither flag cannot; one that
# takes only the first is not understood.
function(zq_stack_clash_probe var)
	set(said OFF)
	zq_probe_object(plain_object large-frame "${zq_probe_sources}/large_frame.cpp"
		-O2 -fno-stack-clash-protection)
	set(plain_output "${zq_probe_output}")
	zq_listing(plain "${plain_object}" OBJDUMP -d)
	zq_asked_object(object large-frame-probed "${zq_probe_sources}/large_frame.cpp"
		-fstack-clash-protection -O2)
	zq_listing(probed "${object}" OBJDUMP -d)
	if(object AND NOT plain_object)
		message(FATAL_ERROR "The probe large_frame.cpp compiled with "
			"-fstack-clash-protection but not with -fno-stack-clash-protection, "
			"after the flags given (${CMAKE_CXX_FLAGS}):\n${plain_output}")
	elseif(object AND NOT plain STREQUAL probed)
		set(said ON)
	endif()
	set(${var} ${said} PARENT_SCOPE)
endfunction()
zq_witness(NAME stack_clash PROBE zq_stack_clash_probe
	PROMISE "every page of a frame larger than a page probed"
	TEST compile_flags DENIED_TEST compile_flags)

function(zq_cet_code_probe var)
	set(said OFF)
	zq_asked_object(object cet "${zq_probe_sources}/cet.cpp" -fcf-protection=full)
	zq_listing(code "${object}" OBJDUMP -d)
	list(JOIN zq_end_branches "|" names)
	if(code MATCHES "[ \t](${names})")
		set(said ON)
		# Only ELF objects have a property note to say so.
		if(CMAKE_EXECUTABLE_FORMAT STREQUAL "ELF")
			zq_listing(notes "${object}" READELF -n)
			foreach(feature IN LISTS zq_cet_features)
				if(NOT notes MATCHES "x86 feature: [^\n]*${feature}")
					set(said OFF)
				endif()
			endforeach()
		endif()
	endif()
	set(${var} ${said} PARENT_SCOPE)
endfunction()
zq_witness(NAME cet_code PROBE zq_cet_code_probe
	PROMISE "code that starts each function with an end-branch, marked for IBT and SHSTK"
	TEST "Programs/Marked.ForControlFlowProtection/{program}" compile_flags
	DENIED_TEST "Programs/Unmarked.WhereTheFlagsDeny/{program}" compile_flags)

function(zq_fortify_probe var)
	zq_probe_object(object fortified "${zq_probe_sources}/fortified.cpp"
		-O2 -DZQ_FORTIFY=2)
	zq_calls(said "${object}" __memcpy_chk)
	set(${var} ${said} PARENT_SCOPE)
endfunction()
zq_witness(NAME fortify PROBE zq_fortify_probe
	PROMISE "copies checked by _FORTIFY_SOURCE at 2 or more"
	TEST compile_flags)
# Whether the compiler fortifies by itself: the flags given with every
# word that names _FORTIFY_SOURCE taken out.  Not a witness: what the
# programs are held to either way is fortify's.
function(zq_probe_unasked var)
	string(TOUPPER "CMAKE_CXX_FLAGS_${CMAKE_BUILD_TYPE}" type_flags)
	foreach(flags IN ITEMS CMAKE_CXX_FLAGS ${type_flags})
		string(REGEX REPLACE "(^| )(-[DU] +)?[^ ]*_FORTIFY_SOURCE[^ ]*" " "
			${flags} " ${${flags}}")
	endforeach()
	zq_control_object(object unasked "${zq_probe_sources}/fortified.cpp" -O2)
	zq_calls(said "${object}" __memcpy_chk)
	set(${var} ${said} PARENT_SCOPE)
endfunction()
zq_probe_unasked(zq_said)
zq_describe(toolchain_fortifies bool zq_said)

# The build type's flags as their cache entry has them, the user's or
# else CMake's own, which the project's code cannot change, after the
# flags given, which alone may optimise.
function(zq_optimises_probe var)
	set(said OFF)
	string(TOUPPER "${CMAKE_BUILD_TYPE}" type)
	separate_arguments(type_flags UNIX_COMMAND "$CACHE{CMAKE_CXX_FLAGS_${type}}")
	zq_control_object(object optimised "${zq_probe_sources}/optimised.cpp" ${type_flags})
	zq_listing(symbols "${object}" NM)
	if(NOT symbols MATCHES "zq_optimised")
		message(FATAL_ERROR "The optimisation probe, compiled with the flags "
			"given (${CMAKE_CXX_FLAGS}) and the ${CMAKE_BUILD_TYPE} flags "
			"(${type_flags}), gave no symbols to read")
	endif()
	if(NOT symbols MATCHES "zq_doubled")
		set(said ON)
	endif()
	set(${var} ${said} PARENT_SCOPE)
endfunction()
zq_witness(NAME optimises PROBE zq_optimises_probe
	PROMISE "a routine called once folded into its caller"
	TEST compile_flags DENIED_TEST compile_flags)

# The witnesses declared, for the table and the tests.
get_property(zq_witnesses GLOBAL PROPERTY ZQ_WITNESSES)
get_property(zq_link_witnesses GLOBAL PROPERTY ZQ_link_WITNESSES)
get_property(zq_compile_witnesses GLOBAL PROPERTY ZQ_compile_WITNESSES)
zq_describe(witnesses words zq_witnesses)
zq_describe(link_witnesses words zq_link_witnesses)
zq_describe(compile_witnesses words zq_compile_witnesses)

# What the C runtime's headers say of it, kept in one probe object as
# text: a probe that compiled yet says nothing fails here.
zq_probe_object(zq_object c-runtime "${zq_probe_sources}/c_runtime.cpp")
set(zq_said)
if(zq_object)
	file(STRINGS "${zq_object}" zq_said REGEX "zq-[a-z-]+=[0-9a-z]+")
endif()
# Sets `var` to the value of the probe's text zq-`label`=, which must
# match `value`.
function(zq_runtime_says var label value)
	if(NOT zq_said MATCHES "zq-${label}=(${value})")
		message(FATAL_ERROR "The C runtime's probe (cmake/probes/c_runtime.cpp) "
			"did not compile, or its object does not say ${label}")
	endif()
	set(${var} "${CMAKE_MATCH_1}" PARENT_SCOPE)
endfunction()
zq_runtime_says(zq_mingw_major mingw-major "[0-9]+")
zq_describe(toolchain_mingw_major int zq_mingw_major)
zq_runtime_says(zq_ucrt ucrt "[01]")
zq_describe(toolchain_ucrt bool zq_ucrt)
zq_runtime_says(zq_c_library c-library "[a-z]+")
zq_describe(toolchain_c_library text zq_c_library)
