# SPDX-License-Identifier: ISC
# Makes OUTPUT, a tar.gz of the last commit of the git work tree SOURCE
# under the folder NAME: the files of `git archive HEAD`, whatever else
# lies in the tree; what the tree changes from the commit is left out,
# and named in a warning.  The bytes depend on the commit alone: sorted,
# owned by root, modes from the executable bit only, symlinks kept as
# they are, and every time SOURCE_DATE_EPOCH, else the commit's.  The
# release itself is 0644, whatever the umask; beside it, OUTPUT.sha256,
# its SHA-256 as `sha256sum -c` reads it.  Takes
# GIT (empty where SOURCE is not the top of a git work tree), TAR, GZIP,
# SOURCE, NAME and OUTPUT.
cmake_minimum_required(VERSION 3.20)

if(NOT GIT)
	message(FATAL_ERROR "dist: the source release is made from a git clone "
		"of the project, with git; ${SOURCE} is not the top of one, or git "
		"was not found")
endif()
foreach(tool IN ITEMS TAR GZIP)
	if(NOT ${tool})
		message(FATAL_ERROR "dist: ${tool} was not found; the source "
			"release needs GNU tar and gzip")
	endif()
endforeach()

execute_process(COMMAND "${GIT}" --no-optional-locks -C "${SOURCE}" -c core.quotePath=false
		status --porcelain
	OUTPUT_VARIABLE changes COMMAND_ERROR_IS_FATAL ANY)
if(NOT changes STREQUAL "")
	# Indented, CMake keeps each line as it is.
	string(REGEX REPLACE "([^\n]+)" "  \\1" changes "${changes}")
	message(WARNING "dist: packing the last commit, without these changes "
		"in the tree:\n${changes}")
endif()

# The commit's files, taken out of git: tar then reads their bytes and
# executable bits from there, not from the tree.  Names separated by NUL,
# as git gives them unquoted whatever they hold.
set(files "${OUTPUT}.tree")
file(REMOVE "${OUTPUT}.sha256")
file(REMOVE_RECURSE "${files}")
file(MAKE_DIRECTORY "${files}")
execute_process(COMMAND "${GIT}" -C "${SOURCE}" archive --format=tar HEAD
	COMMAND "${TAR}" --extract --directory "${files}"
	COMMAND_ERROR_IS_FATAL ANY)
execute_process(COMMAND "${GIT}" -C "${SOURCE}" ls-tree -r -z --name-only HEAD
	OUTPUT_FILE "${OUTPUT}.files" COMMAND_ERROR_IS_FATAL ANY)
set(epoch "$ENV{SOURCE_DATE_EPOCH}")
if(epoch STREQUAL "")
	execute_process(COMMAND "${GIT}" -C "${SOURCE}" log -1 --format=%ct HEAD
		OUTPUT_VARIABLE epoch OUTPUT_STRIP_TRAILING_WHITESPACE
		COMMAND_ERROR_IS_FATAL ANY)
endif()

# The transform renames members, not the targets of symlinks (S).
execute_process(
	COMMAND "${TAR}" --create --format=gnu --sort=name
		--owner=0 --group=0 --numeric-owner --mode=u+rwX,go=rX,u-s,g-s
		--mtime=@${epoch} --transform=s,^,${NAME}/,S
		--directory "${files}" --null --verbatim-files-from
		--files-from "${OUTPUT}.files"
	COMMAND "${GZIP}" -9n
	OUTPUT_FILE "${OUTPUT}"
	ERROR_VARIABLE err
	RESULTS_VARIABLE statuses)
file(REMOVE_RECURSE "${files}" "${OUTPUT}.files")
if(NOT statuses STREQUAL "0;0")
	file(REMOVE "${OUTPUT}")
	list(GET statuses 0 tar)
	list(GET statuses 1 gzip)
	message(FATAL_ERROR "dist: tar exited ${tar}, gzip ${gzip}:\n${err}")
endif()
# Written with the mode that the umask leaves, which rpmbuild -ta packs
# into the source RPM as it finds it.
file(CHMOD "${OUTPUT}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
# The checksum names the tarball as it lies beside it, for `sha256sum -c`
# in that folder; 0644, whatever the umask.
file(SHA256 "${OUTPUT}" sha256)
get_filename_component(tarball "${OUTPUT}" NAME)
file(WRITE "${OUTPUT}.sha256" "${sha256}  ${tarball}\n")
file(CHMOD "${OUTPUT}.sha256" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
message(STATUS "dist: ${OUTPUT}")
