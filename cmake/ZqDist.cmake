# SPDX-License-Identifier: ISC
# The `dist` target: the source release, <build>/zq-<version>.tar.gz, of
# exactly the files that git tracks in the tree, under zq-<version>/.
include_guard(GLOBAL)

find_package(Git QUIET)
set(zq_dist_name ${PROJECT_NAME}-${PROJECT_VERSION})
add_custom_target(dist
	COMMAND "${CMAKE_COMMAND}"
		-DGIT=${GIT_EXECUTABLE} -DTAR=${ZQ_TAR} -DGZIP=${ZQ_GZIP}
		-DSOURCE=${PROJECT_SOURCE_DIR} -DNAME=${zq_dist_name}
		-DOUTPUT=${PROJECT_BINARY_DIR}/${zq_dist_name}.tar.gz
		-P "${CMAKE_CURRENT_LIST_DIR}/ZqDistArchive.cmake"
	COMMENT "Making ${zq_dist_name}.tar.gz from the files that git tracks"
	VERBATIM)
