# SPDX-License-Identifier: ISC
# Makes the source release, with SCRIPT, of a scratch clone of SOURCE
# that has a commit of its own on top (a symlink among its files, its
# author's date apart from its committer's) and changes left in its tree:
# an edit, a staged edit, a staged and an untracked file, a deleted file
# and a changed executable bit.  Checks that the release holds the
# commit's files exactly, as committed (their tree, as git hashes it, is
# the commit's), in git's order, owned by root at 0644 or 0755, that
# every entry is dated by the commit where SOURCE_DATE_EPOCH is unset and
# by SOURCE_DATE_EPOCH where set, and that each change left out is named.
# The release is made under UMASK, and must itself be 0644; the checksum
# beside it is 0644 too, and sha256sum's own -c, run in that folder,
# finds the tarball by its name and its sum right.  Takes SCRATCH and
# UMASK; the tree, the dist script, the release's name and git, tar, gzip
# and sha256sum are the build description's.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/description.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/lines.cmake)

set(clone "${SCRATCH}/clone")
file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
function(git)
	execute_process(COMMAND "${zq_git}" -C "${clone}" -c user.name=zq
			-c user.email=zq@zq.invalid -c commit.gpgsign=false ${ARGN}
		OUTPUT_VARIABLE out RESULT_VARIABLE status)
	if(NOT status EQUAL 0)
		message(FATAL_ERROR "git ${ARGN} failed: ${status}")
	endif()
	set(out "${out}" PARENT_SCOPE)
endfunction()
execute_process(COMMAND "${zq_git}" -c advice.detachedHead=false clone -q "${zq_source_dir}" "${clone}"
	COMMAND_ERROR_IS_FATAL ANY)

file(WRITE "${clone}/committed" "committed\n")
file(CREATE_LINK README.md "${clone}/link" SYMBOLIC)
git(add committed link)
set(ENV{GIT_AUTHOR_DATE} "1111111111 +0000")
set(ENV{GIT_COMMITTER_DATE} "1234567890 +0000")
git(commit -q --no-verify -m "A commit of the test's own")
set(committed "2009-02-13 23:31:30")

# The changes, and the name of each that the warning must give.
file(APPEND "${clone}/README.md" "An edit left in the tree.\n")
file(APPEND "${clone}/CHANGELOG" "An edit staged.\n")
file(WRITE "${clone}/staged" "staged\n")
file(WRITE "${clone}/untracked" "untracked\n")
file(REMOVE "${clone}/LICENSE")
file(CHMOD "${clone}/.clang-format" PERMISSIONS OWNER_READ OWNER_WRITE OWNER_EXECUTE
	GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
git(add CHANGELOG staged)
set(changed README.md CHANGELOG staged untracked LICENSE .clang-format)

git(ls-tree -r --name-only HEAD)
zq_lines(files "${out}")
list(TRANSFORM files PREPEND "${zq_dist_name}/")
git(rev-parse "HEAD^{tree}")
string(STRIP "${out}" tree)

# SOURCE_DATE_EPOCH, or empty for none, and the date of every entry.
foreach(case IN ITEMS "=${committed}" "4102444800=2100-01-01 00:00:00")
	string(REGEX REPLACE "=.*" "" epoch "${case}")
	string(REGEX REPLACE "^[^=]*=" "" date "${case}")
	set(env --unset=SOURCE_DATE_EPOCH)
	if(NOT epoch STREQUAL "")
		set(env SOURCE_DATE_EPOCH=${epoch})
	endif()
	set(tarball "${SCRATCH}/${zq_dist_name}.tar.gz")
	file(REMOVE "${tarball}")
	execute_process(
		COMMAND sh -c "umask ${UMASK} && exec \"$@\"" sh
			"${CMAKE_COMMAND}" -E env ${env} "${CMAKE_COMMAND}"
			-DGIT=${zq_git} -DTAR=${zq_tar} -DGZIP=${zq_gzip} -DSOURCE=${clone}
			-DNAME=${zq_dist_name} -DOUTPUT=${tarball} -P "${zq_dist_script}"
		RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
	if(NOT status EQUAL 0)
		message(FATAL_ERROR "dist failed (${env}):\n${said}")
	endif()
	foreach(name IN LISTS changed)
		string(FIND "${said}" " ${name}\n" at)
		if(at EQUAL -1)
			message(FATAL_ERROR "dist (${env}) does not name ${name} as left out:\n${said}")
		endif()
	endforeach()
	execute_process(COMMAND find "${tarball}" -printf "%m"
		OUTPUT_VARIABLE mode COMMAND_ERROR_IS_FATAL ANY)
	if(NOT mode STREQUAL "644")
		message(FATAL_ERROR "dist (${env}) under umask ${UMASK}: ${tarball} has mode ${mode}, not 644")
	endif()

	set(checksum "${tarball}.sha256")
	execute_process(COMMAND find "${checksum}" -printf "%m"
		OUTPUT_VARIABLE mode COMMAND_ERROR_IS_FATAL ANY)
	if(NOT mode STREQUAL "644")
		message(FATAL_ERROR "dist (${env}): ${checksum} has mode ${mode}, not 0644")
	endif()
	execute_process(COMMAND "${zq_sha256sum}" --check --strict "${zq_dist_name}.tar.gz.sha256"
		WORKING_DIRECTORY "${SCRATCH}"
		RESULT_VARIABLE status OUTPUT_VARIABLE said ERROR_VARIABLE said)
	if(NOT status EQUAL 0 OR NOT said STREQUAL "${zq_dist_name}.tar.gz: OK\n")
		file(READ "${checksum}" sums)
		message(FATAL_ERROR "dist (${env}): sha256sum -c ${zq_dist_name}.tar.gz.sha256, "
			"which holds [${sums}], says (${status}):\n${said}")
	endif()

	# tar's listing: mode, owner, size, date, time, name.
	execute_process(COMMAND "${zq_tar}" -tvz --full-time --utc -f "${tarball}"
		OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
	zq_lines(lines "${listing}")
	set(names)
	foreach(line IN LISTS lines)
		if(NOT line MATCHES "^([-l][-rwxsStT]+) ([^ ]+) +[0-9]+ ([0-9-]+ [0-9:]+) (.*)$")
			message(FATAL_ERROR "dist: cannot read: ${line}")
		endif()
		set(mode "${CMAKE_MATCH_1}")
		set(owner "${CMAKE_MATCH_2}")
		set(when "${CMAKE_MATCH_3}")
		set(name "${CMAKE_MATCH_4}")
		if(mode MATCHES "^l")
			string(REGEX REPLACE " -> .*" "" name "${name}")
		elseif(NOT mode MATCHES "^(-rw-r--r--|-rwxr-xr-x)$")
			message(FATAL_ERROR "dist (${env}): ${name} has mode ${mode}, not 0644 or 0755")
		endif()
		list(APPEND names "${name}")
		if(NOT owner STREQUAL "0/0")
			message(FATAL_ERROR "dist (${env}): ${name} is owned by ${owner}, not 0/0")
		endif()
		if(NOT when STREQUAL date)
			message(FATAL_ERROR "dist (${env}): ${name} is dated ${when}, not ${date}")
		endif()
	endforeach()
	if(NOT names STREQUAL files)
		list(JOIN names "\n  " names)
		list(JOIN files "\n  " files)
		message(FATAL_ERROR "dist (${env}) holds:\n  ${names}\nnot, in this order:\n  ${files}")
	endif()

	# The files unpacked, hashed by git as a tree of their own.
	set(unpacked "${SCRATCH}/unpacked")
	file(REMOVE_RECURSE "${unpacked}")
	file(MAKE_DIRECTORY "${unpacked}")
	execute_process(COMMAND "${zq_tar}" -xzf "${tarball}" -C "${unpacked}" COMMAND_ERROR_IS_FATAL ANY)
	set(ENV{GIT_INDEX_FILE} "${SCRATCH}/index")
	file(REMOVE "$ENV{GIT_INDEX_FILE}")
	git(--work-tree=${unpacked}/${zq_dist_name} add --all --force)
	git(write-tree)
	unset(ENV{GIT_INDEX_FILE})
	string(STRIP "${out}" packed)
	if(NOT packed STREQUAL tree)
		git(diff-tree -r --stat ${tree} ${packed})
		message(FATAL_ERROR "dist (${env}) holds other files than the commit:\n${out}")
	endif()
endforeach()
