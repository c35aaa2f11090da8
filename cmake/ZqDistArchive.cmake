# SPDX-License-Identifier: ISC
# Makes OUTPUT, a tar.gz of the files that git tracks in SOURCE under the
# folder NAME, whatever else lies in the tree.  The bytes depend on the
# files alone: sorted, owned by root, modes from the executable bit only,
# symlinks kept as they are, and every time SOURCE_DATE_EPOCH, else the
# last commit's.  Takes GIT, TAR, GZIP, SOURCE, NAME and OUTPUT.
cmake_minimum_required(VERSION 3.20)

foreach(tool IN ITEMS GIT TAR GZIP)
	if(NOT ${tool})
		message(FATAL_ERROR "dist: ${tool} was not found; the source "
			"release needs git, GNU tar and gzip")
	endif()
endforeach()

# A tracked file gone from the tree would leave the release short.
execute_process(COMMAND "${GIT}" -C "${SOURCE}" -c core.quotePath=false ls-files --deleted
	OUTPUT_VARIABLE deleted ERROR_VARIABLE err RESULT_VARIABLE status)
if(NOT status EQUAL 0)
	message(FATAL_ERROR "dist: ${SOURCE} is not a git work tree: ${err}")
endif()
if(NOT deleted STREQUAL "")
	message(FATAL_ERROR "dist: tracked files are missing from the tree:\n${deleted}")
endif()

# Names separated by NUL, as git gives them unquoted whatever they hold.
execute_process(COMMAND "${GIT}" -C "${SOURCE}" ls-files -z
	OUTPUT_FILE "${OUTPUT}.files" COMMAND_ERROR_IS_FATAL ANY)
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "")
	execute_process(COMMAND "${GIT}" -C "${SOURCE}" log -1 --format=%ct
		OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
		COMMAND_ERROR_IS_FATAL ANY)
endif()

# The transform renames members, not the targets of symlinks (S).
execute_process(
	COMMAND "${TAR}" --create --format=gnu --sort=name
		--owner=0 --group=0 --numeric-owner --mode=u+rwX,go=rX,u-s,g-s
		--mtime=@${epoch} --transform=s,^,${NAME}/,S
		--directory "${SOURCE}" --null --verbatim-files-from
		--files-from "${OUTPUT}.files"
	COMMAND "${GZIP}" -9n
	OUTPUT_FILE "${OUTPUT}"
	ERROR_VARIABLE err
	RESULTS_VARIABLE statuses)
file(REMOVE "${OUTPUT}.files")
if(NOT statuses STREQUAL "0;0")
	file(REMOVE "${OUTPUT}")
	list(GET statuses 0 tar)
	list(GET statuses 1 gzip)
	message(FATAL_ERROR "dist: tar exited ${tar}, gzip ${gzip}:\n${err}")
endif()
message(STATUS "dist: ${OUTPUT}")
