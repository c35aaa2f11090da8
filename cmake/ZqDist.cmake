# SPDX-License-Identifier: ISC
# The `dist` target: the source release, <build>/zq-<version>.tar.gz, of
# the last commit, under zq-<version>/, with ZqTools.cmake's tar and
# gzip, and its checksum beside it, <build>/zq-<version>.tar.gz.sha256.
# Sets zq_dist_git, git where the source is the top of a git work tree
# (else empty), zq_dist_archive, the script that makes the tarball, and
# zq_dist_command, which runs that script given -DOUTPUT=<tarball> -P
# <script> after it.
include_guard(GLOBAL)

include(${CMAKE_CURRENT_LIST_DIR}/ZqTools.cmake)

# A release unpacked inside a clone lies in that clone's work tree: only
# the tree's top has the project's own commit.
set(zq_dist_git)
if(ZQ_GIT)
	execute_process(
		COMMAND "${ZQ_GIT}" -C "${PROJECT_SOURCE_DIR}" rev-parse --show-prefix
		RESULT_VARIABLE status OUTPUT_VARIABLE prefix ERROR_QUIET
		OUTPUT_STRIP_TRAILING_WHITESPACE)
	if(status EQUAL 0 AND prefix STREQUAL "")
		set(zq_dist_git "${ZQ_GIT}")
	endif()
endif()
set(zq_dist_archive "${CMAKE_CURRENT_LIST_DIR}/scripts/ZqDistArchive.cmake")
set(zq_dist_name ${PROJECT_NAME}-${PROJECT_VERSION})
set(zq_dist_command "${CMAKE_COMMAND}"
	-DGIT=${zq_dist_git} -DTAR=${ZQ_TAR} -DGZIP=${ZQ_GZIP}
	-DSOURCE=${PROJECT_SOURCE_DIR} -DNAME=${zq_dist_name})
add_custom_target(dist
	COMMAND ${zq_dist_command}
		-DOUTPUT=${PROJECT_BINARY_DIR}/${zq_dist_name}.tar.gz
		-P "${zq_dist_archive}"
	COMMENT "Making ${zq_dist_name}.tar.gz and its checksum from the last commit"
	VERBATIM)
