# SPDX-License-Identifier: ISC
# Configures and builds a scratch build of the tree with one
# distribution's own flags, as its packaging gives them, and no build type
# of the project's choosing: with ZQ_KNOWN_TOOLCHAIN, so that a compile
# witness that says "cannot" where the witness table says the toolchain
# gives fails configuration, and every witness must say yes here, but
# those that the flags deny (DENIED, as ZQ_DENIED_WITNESSES), which must
# say "cannot", and whose tests are then not asked for.  Then
# runs the compile commands test and the runner's tests (GoogleTest's,
# named with a dot) on its programs, with the runner lent, and checks
# that each hardening test that the witnesses promise ran and passed.
# Takes NAME, SCRATCH (this test's own), RUNNER, CXXFLAGS, LDFLAGS,
# SETTINGS (cache settings), DENIED (witnesses, apart by spaces) and
# DPKG_BUILDFLAGS: where ON, the flags are read from dpkg-buildflags
# instead, as debhelper's cmake build system passes them.  The tree, the
# generator, the compiler, ctest and whether the compiler fortifies by
# itself are this build's, as its description says.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/description.cmake)
# This build's, before the scratch build's own description is read.
set(source "${zq_source_dir}")
set(generator "${zq_generator}")
set(make_program "${zq_make_program}")
list(GET zq_compiler 0 compiler)
set(ctest "${zq_ctest_command}")
set(fortifies "${zq_toolchain_fortifies}")
set(dpkg_buildflags "")
if(DPKG_BUILDFLAGS)
	set(dpkg_buildflags "${zq_dpkg_buildflags}")
endif()

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
set(build "${SCRATCH}/build")

# What the user's environment would add to or take from the flags, and
# what CMake takes from it.
set(unset)
foreach(var IN ITEMS CMAKE_BUILD_TYPE CMAKE_TOOLCHAIN_FILE CMAKE_GENERATOR
		CPPFLAGS DEB_BUILD_OPTIONS DEB_BUILD_PROFILES DEB_CXXFLAGS_SET DEB_CXXFLAGS_STRIP DEB_CXXFLAGS_APPEND DEB_CXXFLAGS_PREPEND
		DEB_CPPFLAGS_SET DEB_CPPFLAGS_STRIP DEB_CPPFLAGS_APPEND DEB_CPPFLAGS_PREPEND
		DEB_LDFLAGS_SET DEB_LDFLAGS_STRIP DEB_LDFLAGS_APPEND DEB_LDFLAGS_PREPEND)
	list(APPEND unset "--unset=${var}")
endforeach()

# Debian's flags as dh gives them: CPPFLAGS after CXXFLAGS, since CMake
# reads no CPPFLAGS.  dpkg-buildflags maps the folder that it runs in,
# the package's top, to "."; a path with a space would split that flag.
if(dpkg_buildflags)
	set(top "${source}")
	if(top MATCHES "[ \t]")
		set(top /)
	endif()
	foreach(kind IN ITEMS CXXFLAGS CPPFLAGS LDFLAGS)
		execute_process(
			COMMAND "${CMAKE_COMMAND}" -E env ${unset}
				DEB_BUILD_MAINT_OPTIONS=hardening=+all
				"${dpkg_buildflags}" --get ${kind}
			WORKING_DIRECTORY "${top}"
			OUTPUT_VARIABLE ${kind} OUTPUT_STRIP_TRAILING_WHITESPACE
			RESULT_VARIABLE failed ERROR_VARIABLE error)
		if(failed)
			message(FATAL_ERROR "${NAME}: dpkg-buildflags --get ${kind} failed: ${error}")
		endif()
	endforeach()
	string(STRIP "${CXXFLAGS} ${CPPFLAGS}" CXXFLAGS)
endif()
message(STATUS "${NAME}: CXXFLAGS=${CXXFLAGS}")
message(STATUS "${NAME}: LDFLAGS=${LDFLAGS}")

# Runs the command that follows with the environment cleared of the
# user's flags and given this distribution's, failing where it fails, its
# output shown, as `what`.
function(run what)
	execute_process(
		COMMAND "${CMAKE_COMMAND}" -E env ${unset}
			"CXXFLAGS=${CXXFLAGS}" "LDFLAGS=${LDFLAGS}" ${ARGN}
		RESULT_VARIABLE failed OUTPUT_VARIABLE said ERROR_VARIABLE said)
	file(WRITE "${SCRATCH}/${what}.log" "${said}")
	if(failed)
		message(FATAL_ERROR "${NAME}: ${what} failed under its flags "
			"(CXXFLAGS=${CXXFLAGS}, LDFLAGS=${LDFLAGS}):\n${said}")
	endif()
	set(said "${said}" PARENT_SCOPE)
endfunction()

set(make)
if(make_program)
	set(make "-DCMAKE_MAKE_PROGRAM=${make_program}")
endif()
run(configuring "${CMAKE_COMMAND}" -S "${source}" -B "${build}" -G "${generator}"
	${make} "-DCMAKE_CXX_COMPILER=${compiler}" "-DZQ_SUITE_RUNNER=${RUNNER}"
	-DZQ_KNOWN_TOOLCHAIN=ON "-DZQ_DENIED_WITNESSES=${DENIED}" ${SETTINGS})

# What each witness said, from the build's own description.
set(DESCRIPTION "${build}/tests/build-description")
include(${CMAKE_CURRENT_LIST_DIR}/description.cmake)
separate_arguments(denied UNIX_COMMAND "${DENIED}")
set(cannot)
set(can)
foreach(witness IN LISTS zq_compile_witnesses)
	if(witness IN_LIST denied AND zq_toolchain_${witness})
		list(APPEND can ${witness})
	elseif(NOT witness IN_LIST denied AND NOT zq_toolchain_${witness})
		list(APPEND cannot ${witness})
	endif()
endforeach()
if(can)
	message(FATAL_ERROR "${NAME}: under its flags the witnesses say yes "
		"for ${can}, which those flags deny")
endif()
if(NOT zq_known_toolchain)
	list(APPEND cannot "(the toolchain is not in the witness table)")
endif()
if(cannot)
	message(FATAL_ERROR "${NAME}: under its flags the witnesses say "
		"\"cannot\" for ${cannot}, which this toolchain gives")
endif()
# Whether the compiler fortifies by itself is its own, whatever level the
# flags given name.
if(NOT zq_toolchain_fortifies STREQUAL fortifies)
	message(FATAL_ERROR "${NAME}: under its flags the compiler is said to "
		"fortify by itself: ${zq_toolchain_fortifies}, where without them: "
		"${fortifies}")
endif()

run(building "${CMAKE_COMMAND}" --build "${build}" --parallel 2)
run(testing "${ctest}" --test-dir "${build}" --parallel 2 --output-on-failure
	--no-tests=error -R "^(compile_flags|test_list)$|[.]")

# A test that its witness no longer promised would be missing, not failed:
# each witness that must say yes names the tests that hold the programs
# to it, and each that the flags deny those that hold them to lack it.
set(required compile_flags Witnesses.SayWhatTheTableSays)
foreach(witness IN LISTS zq_witnesses)
	set(tests)
	if(witness IN_LIST zq_expected_witnesses)
		list(APPEND tests ${zq_witness_${witness}_tests})
	endif()
	if(witness IN_LIST denied)
		list(APPEND tests ${zq_witness_${witness}_denied_tests})
	endif()
	foreach(test IN LISTS tests)
		foreach(program IN ITEMS sign_marks greeting)
			string(REPLACE "{program}" "${program}" named "${test}")
			list(APPEND required "${named}")
		endforeach()
	endforeach()
endforeach()
list(REMOVE_DUPLICATES required)
set(missing)
foreach(test IN LISTS required)
	string(REPLACE "." "[.]" pattern "${test}")
	if(NOT said MATCHES "Test +#[0-9]+: ${pattern} [.]+ +Passed")
		list(APPEND missing "${test}")
	endif()
endforeach()
if(missing)
	list(JOIN missing "\n  " missing)
	message(FATAL_ERROR "${NAME}: under its flags these did not run and "
		"pass:\n  ${missing}\n${said}")
endif()
