# SPDX-License-Identifier: ISC
# Installs the build with DESTDIR into a scratch folder, so that nothing
# reaches the system even where the install dirs are absolute, under a
# umask that lets the group write, and checks
# that it holds exactly FILES, the full paths that the build records, each
# at its mode (programs 0755, other files 0644, directories 0755), and
# that the installed programs write their exact bytes.  Takes BUILD_DIR,
# SCRATCH, CONFIG (empty for the build's own), EXE_SUFFIX, the build's
# full BINDIR, FILES, and EMULATOR (empty unless the programs are for
# another machine).
cmake_minimum_required(VERSION 3.20)

set(root "${SCRATCH}/root")
set(config)
if(CONFIG)
	set(config --config "${CONFIG}")
endif()
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${root}")
execute_process(
	COMMAND sh -c "umask 002 && exec \"$@\"" sh
		"${CMAKE_COMMAND}" -E env "DESTDIR=${root}"
		"${CMAKE_COMMAND}" --install "${BUILD_DIR}" ${config}
	RESULT_VARIABLE status OUTPUT_QUIET)
if(NOT status EQUAL 0)
	message(FATAL_ERROR "cmake --install failed: ${status}")
endif()

# "mode type path" of everything installed, and what each should be.
execute_process(COMMAND find . -mindepth 1 -printf "%m %y /%P\n"
	WORKING_DIRECTORY "${root}" OUTPUT_VARIABLE found COMMAND_ERROR_IS_FATAL ANY)
string(REGEX REPLACE "\n$" "" found "${found}")
string(REPLACE "\n" ";" found "${found}")
set(expected)
foreach(file IN LISTS FILES)
	get_filename_component(dir "${file}" DIRECTORY)
	set(mode 644)
	if(dir STREQUAL BINDIR)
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
	message(FATAL_ERROR "installed:\n  ${found}\nexpected:\n  ${expected}")
endif()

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
		COMMAND ${EMULATOR} "${root}${BINDIR}/${program}${EXE_SUFFIX}"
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

# The install's manifest names every file it put (CMake names them with
# DESTDIR or without, by version), and removing what it names, as the
# README tells users to uninstall, leaves no file behind.
file(STRINGS "${BUILD_DIR}/install_manifest.txt" manifest)
list(TRANSFORM manifest REPLACE "^${root}" "")
list(SORT manifest)
set(files ${FILES})
list(SORT files)
if(NOT manifest STREQUAL files)
	list(JOIN manifest "\n  " manifest)
	message(FATAL_ERROR "install_manifest.txt names:\n  ${manifest}")
endif()
list(TRANSFORM manifest PREPEND "${root}")
list(JOIN manifest "\n" manifest)
file(WRITE "${SCRATCH}/manifest" "${manifest}\n")
execute_process(COMMAND sh -c "xargs -d '\\n' rm -f < \"$0\"" "${SCRATCH}/manifest"
	COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND find . -type f
	WORKING_DIRECTORY "${root}" OUTPUT_VARIABLE left COMMAND_ERROR_IS_FATAL ANY)
if(NOT left STREQUAL "")
	message(FATAL_ERROR "left after removing the manifest's files:\n${left}")
endif()
