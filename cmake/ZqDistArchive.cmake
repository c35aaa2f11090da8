# SPDX-License-Identifier: ISC
# Makes OUTPUT, a tar.gz of the files that git tracks in SOURCE under the
# folder NAME, whatever else lies in the tree.  The bytes depend on the
# files alone: sorted, owned by root, modes from the executable bit only,
# and every time SOURCE_DATE_EPOCH, else the last commit's.  Takes GIT,
# TAR, GZIP, SOURCE, NAME and OUTPUT.
cmake_minimum_required(VERSION 3.20)

foreach(tool IN ITEMS GIT TAR GZIP)
	if(NOT ${tool})
		message(FATAL_ERROR "dist: ${tool} was not found; the source "
			"release needs git, GNU tar and gzip")
	endif()
endforeach()

execute_process(COMMAND "${GIT}" -C "${SOURCE}" ls-files
	OUTPUT_FILE "${OUTPUT}.files" RESULT_VARIABLE status)
if(NOT status EQUAL 0)
	message(FATAL_ERROR "dist: ${SOURCE} is not a git work tree")
endif()
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "")
	execute_process(COMMAND "${GIT}" -C "${SOURCE}" log -1 --format=%ct
		OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
		COMMAND_ERROR_IS_FATAL ANY)
endif()

execute_process(
	COMMAND "${TAR}" --create --format=gnu --sort=name
		--owner=0 --group=0 --numeric-owner --mode=u+rwX,go=rX,u-s,g-s
		--mtime=@${epoch} --transform=s,^,${NAME}/,
		--directory "${SOURCE}" --verbatim-files-from
		--files-from "${OUTPUT}.files"
	COMMAND "${GZIP}" -9n
	OUTPUT_FILE "${OUTPUT}"
	RESULT_VARIABLE status)
file(REMOVE "${OUTPUT}.files")
if(NOT status EQUAL 0)
	file(REMOVE "${OUTPUT}")
	message(FATAL_ERROR "dist: tar failed (a tracked file missing?)")
endif()
message(STATUS "dist: ${OUTPUT}")
