# SPDX-License-Identifier: ISC
# Every file or folder of the tree that a document names is there: a
# path under one of the tree's own folders, or a bare file name of a
# source's kind, found in the tree or, for what the build makes (its
# description, the runner), in the build.  A name with a placeholder
# (NAME, LANE, a wildcard) stands for many and is not looked up.  Takes
# DOCUMENTS, the files to read.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/description.cmake)

set(folders "(\\.ci|bench|cmake|greeting|man|sign_marks|tests|wincompat)")
set(kinds "(cmake|cpp|h|mjs|sh|toml|json|spec|md|1)")
# Every file of the tree's own folders and of the build's tests folder,
# by name, for the bare names; not the build folders that a tree may
# hold, nor the tests' scratch builds, which change as other tests run.
set(globs)
foreach(folder IN ITEMS .ci bench cmake greeting man sign_marks tests wincompat)
	list(APPEND globs "${zq_source_dir}/${folder}/*")
endforeach()
file(GLOB_RECURSE present LIST_DIRECTORIES false ${globs})
list(FILTER present EXCLUDE REGEX "/node_modules/")
file(GLOB built "${zq_source_dir}/*" "${zq_binary_dir}/tests/*" "${zq_binary_dir}/tests/suite/*")
set(names)
foreach(path IN LISTS present built)
	get_filename_component(name "${path}" NAME)
	list(APPEND names "${name}")
endforeach()

set(faults)
set(read 0)
foreach(document IN LISTS DOCUMENTS)
	file(READ "${document}" text)
	string(REPLACE ";" "," text "${text}")
	# Names in backquotes, and the first word of each line of a block
	# set in by four spaces, as the tree's map is.
	string(REGEX MATCHALL "`[^` \n]+`" quoted "${text}")
	string(REGEX MATCHALL "\n    [^ \n]+" set_in "${text}")
	foreach(name IN LISTS quoted set_in)
		string(REGEX REPLACE "^(`|\n    )|`$" "" name "${name}")
		string(REGEX REPLACE "[,:]$" "" name "${name}")
		if(name MATCHES "[*<>]|(^|[/_.-])(NAME|LANE|RELEASE|PROGRAM)([/_.-]|$)")
			continue()
		endif()
		get_filename_component(document_name "${document}" NAME)
		if(name MATCHES "^${folders}/")
			math(EXPR read "${read} + 1")
			string(REGEX REPLACE "/$" "" path "${name}")
			if(NOT EXISTS "${zq_source_dir}/${path}" AND NOT EXISTS "${zq_binary_dir}/${path}")
				list(APPEND faults "${document_name} names ${name}, which is neither in the tree nor in the build")
			endif()
		elseif(name MATCHES "^[A-Za-z0-9_.-]+\\.${kinds}$")
			math(EXPR read "${read} + 1")
			if(NOT name IN_LIST names)
				list(APPEND faults "${document_name} names ${name}, and no file of the tree or the build has that name")
			endif()
		endif()
	endforeach()
endforeach()
# A reader that finds no name would pass whatever the documents say.
if(read LESS 20)
	message(FATAL_ERROR "only ${read} names of files read in ${DOCUMENTS}")
endif()
if(faults)
	list(JOIN faults "\n  " faults)
	message(FATAL_ERROR "Documents name files that are not there:\n  ${faults}")
endif()
message(STATUS "${read} names of files read, each there")
