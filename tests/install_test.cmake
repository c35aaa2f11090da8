# SPDX-License-Identifier: ISC
# Installs the build twice under UMASK, into a scratch folder that the
# install makes: through DESTDIR, so that nothing reaches the system even
# where the install dirs are absolute, and, where every file lies under
# the build's prefix, with another prefix alone.  It runs the build's own
# install script, whose manifest it writes in SCRATCH: the build's own,
# the user's, is left as it was, and that is checked too.  Checks that
# each holds exactly the full paths that the build records, each at its
# mode (programs 0755, other files 0644, every directory that the
# install made 0755), that the installed programs write their exact
# bytes, and that removing what each install's manifest names leaves no
# file.  Where README is given (an install laid out as README.md's check
# of a runner takes it), that check, README.md's own lines, passes on
# the install through the build's emulator, or none.  Takes the build's
# DESCRIPTION, SCRATCH, UMASK and README.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/lines.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/install_script.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/description.cmake)

set(config)
if(zq_config)
	set(config "-DCMAKE_INSTALL_CONFIG_NAME=${zq_config}")
endif()
set(installer "${SCRATCH}/installer")

# Installs under UMASK, through DESTDIR where `destdir` is not empty,
# with the definitions that follow, as `cmake --install` makes them.
function(install_under_umask destdir)
	set(env "DESTDIR=${destdir}")
	if(destdir STREQUAL "")
		set(env --unset=DESTDIR)
	endif()
	execute_process(
		COMMAND sh -c "umask ${UMASK} && exec \"$@\"" sh
			"${CMAKE_COMMAND}" -E env ${env}
			"${CMAKE_COMMAND}" ${config} ${ARGN} -P "${installer}/cmake_install.cmake"
		RESULT_VARIABLE status OUTPUT_QUIET)
	if(NOT status EQUAL 0)
		message(FATAL_ERROR "the install script ${env} ${ARGN} failed: ${status}")
	endif()
endfunction()

# Checks the tree at `root` against `files`, full paths from `root`, and
# `bindir`, where the programs are.
function(check_tree how root bindir files)
	# "mode type path" of everything installed, and what each should be.
	execute_process(COMMAND find . -printf "%m %y /%P\n"
		WORKING_DIRECTORY "${root}" OUTPUT_VARIABLE found COMMAND_ERROR_IS_FATAL ANY)
	zq_lines(found "${found}")
	set(expected "755 d /")
	foreach(file IN LISTS files)
		get_filename_component(dir "${file}" DIRECTORY)
		set(mode 644)
		if(dir STREQUAL bindir)
			set(mode 755)
		endif()
		list(APPEND expected "${mode} f ${file}")
		while(NOT dir STREQUAL "/" AND NOT "755 d ${dir}" IN_LIST expected)
			list(APPEND expected "755 d ${dir}")
			get_filename_component(dir "${dir}" DIRECTORY)
		endwhile()
	endforeach()
	list(SORT found)
	list(SORT expected)
	if(NOT found STREQUAL expected)
		list(JOIN found "\n  " found)
		list(JOIN expected "\n  " expected)
		message(FATAL_ERROR "installed ${how} under umask ${UMASK}:\n  ${found}\n"
			"expected:\n  ${expected}")
	endif()
endfunction()

# The install's manifest names every file it put at `root` (CMake names
# them with DESTDIR or without, by version), and removing what it names,
# as the README tells users to uninstall, leaves no file behind.
function(check_manifest how root files)
	file(STRINGS "${installer}/install_manifest.txt" manifest ENCODING UTF-8)
	string(REGEX REPLACE "([][+.*()^$?|\\])" "\\\\\\1" pattern "${root}")
	list(TRANSFORM manifest REPLACE "^${pattern}" "")
	list(SORT manifest)
	list(SORT files)
	if(NOT manifest STREQUAL files)
		list(JOIN manifest "\n  " manifest)
		message(FATAL_ERROR "install_manifest.txt of the install ${how} names:\n  ${manifest}")
	endif()
	list(TRANSFORM manifest PREPEND "${root}")
	list(JOIN manifest "\n" manifest)
	file(WRITE "${SCRATCH}/manifest" "${manifest}\n")
	execute_process(COMMAND sh -c "xargs -d '\\n' rm -f < \"$0\"" "${SCRATCH}/manifest"
		COMMAND_ERROR_IS_FATAL ANY)
	execute_process(COMMAND find . -type f
		WORKING_DIRECTORY "${root}" OUTPUT_VARIABLE left COMMAND_ERROR_IS_FATAL ANY)
	if(NOT left STREQUAL "")
		message(FATAL_ERROR "left after removing the manifest's files (${how}):\n${left}")
	endif()
endfunction()

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
zq_manifest_state(users_manifest "${zq_binary_dir}")
zq_install_script("${installer}" "${zq_binary_dir}")
set(root "${SCRATCH}/root")
install_under_umask("${root}")
check_tree("through DESTDIR" "${root}" "${zq_full_bindir}" "${zq_installed_files}")

# The bytes are compared from a file: CMake's own capture of output drops
# carriage returns and zero bytes.
include("${CMAKE_CURRENT_LIST_DIR}/expected.cmake")
foreach(program IN ITEMS sign_marks greeting)
	zq_expected_writes(bytes ${program})
	list(JOIN bytes "" bytes)
	# Files, not pipes, for both: a process that the emulator leaves
	# running (wine's services) would hold a pipe open.
	set(out "${SCRATCH}/${program}.out")
	execute_process(
		COMMAND ${zq_emulator_command} "${root}${zq_full_bindir}/${program}${zq_exe_suffix}"
		OUTPUT_FILE "${out}" ERROR_FILE "${out}.err" RESULT_VARIABLE status)
	file(READ "${out}" written HEX)
	file(READ "${out}.err" err)
	set(wrong)
	if(NOT status EQUAL 0)
		list(APPEND wrong "status ${status}, not 0")
	endif()
	if(NOT written STREQUAL bytes)
		list(APPEND wrong "standard output ${written}, not ${bytes}")
	endif()
	if(NOT err STREQUAL "")
		list(APPEND wrong "standard error not empty: [${err}]")
	endif()
	if(wrong)
		list(JOIN wrong "; " wrong)
		message(FATAL_ERROR "installed ${program}: ${wrong}")
	endif()
endforeach()

# README.md's check of a runner: the block that begins with its line of
# settings, run with this build's emulator and the install's prefix.
if(README)
	set(settings "    runner=/path/to/runner prefix=/usr/local")
	file(STRINGS "${README}" lines ENCODING UTF-8)
	list(FIND lines "${settings}" at)
	if(at EQUAL -1)
		message(FATAL_ERROR "${README} no longer has the line [${settings}]")
	endif()
	list(JOIN zq_emulator_command " " runner)
	set(block "runner='${runner}' prefix='${root}${zq_install_prefix}'")
	list(LENGTH lines count)
	math(EXPR at "${at} + 1")
	foreach(i RANGE ${at} ${count})
		if(i EQUAL count)
			break()
		endif()
		list(GET lines ${i} line)
		if(NOT line MATCHES "^    (.+)$")
			break()
		endif()
		string(APPEND block "\n${CMAKE_MATCH_1}")
	endforeach()
	execute_process(COMMAND sh -c "${block}"
		RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
	if(NOT status EQUAL 0 OR NOT said STREQUAL "every program wrote its bytes\n")
		message(FATAL_ERROR "README.md's check of a runner, run as\n${block}\n"
			"exited ${status}, saying:\n${said}")
	endif()
endif()
check_manifest("through DESTDIR" "${root}" "${zq_installed_files}")

# Without DESTDIR, where no file lies outside the prefix, which --prefix
# moves.
set(relative)
foreach(file IN LISTS zq_installed_files zq_full_bindir)
	cmake_path(IS_PREFIX zq_install_prefix "${file}" NORMALIZE under)
	if(NOT under)
		set(relative)
		break()
	endif()
	cmake_path(RELATIVE_PATH file BASE_DIRECTORY "${zq_install_prefix}")
	list(APPEND relative "/${file}")
endforeach()
if(relative)
	set(prefix "${SCRATCH}/prefix")
	install_under_umask("" "-DCMAKE_INSTALL_PREFIX=${prefix}")
	list(POP_BACK relative bindir)
	check_tree("with --prefix" "${prefix}" "${bindir}" "${relative}")
	check_manifest("with --prefix" "${prefix}" "${relative}")
endif()

zq_manifest_kept("${zq_binary_dir}" "${users_manifest}" "the test")
