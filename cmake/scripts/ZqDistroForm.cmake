# SPDX-License-Identifier: ISC
# Run by CPack on the staged files before each package is made, to give
# them the form a distribution ships them in.  A DEB and an RPM get their
# man pages compressed with gzip -9n; a DEB also its changelog, and the
# licence as a machine-readable copyright file; an RPM the licence in
# CPACK_ZQ_RPM_LICENSEDIR, as rpm's %license puts it.  rpmbuild takes each
# file's time as it finds it, so an RPM's files are dated
# SOURCE_DATE_EPOCH here.  Other packages keep the files as installed.
# Every package holds the licence, from the tree where the install left
# it out (ZQ_INSTALL_LICENSE).

set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/${CPACK_ZQ_DOCDIR}")
if(NOT EXISTS "${doc}/LICENSE")
	file(MAKE_DIRECTORY "${doc}")
	file(COPY "${CPACK_RESOURCE_FILE_LICENSE}" DESTINATION "${doc}"
		FILE_PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
endif()

if(NOT CPACK_GENERATOR MATCHES "^(DEB|RPM)$")
	return()
endif()
if(NOT CPACK_ZQ_GZIP)
	message(FATAL_ERROR "gzip is needed to make the ${CPACK_GENERATOR} package")
endif()

# -n: no name or time in the header, so the bytes depend on the text
# alone; the mode is the installed file's, whatever the umask.
function(compress from to)
	execute_process(COMMAND "${CPACK_ZQ_GZIP}" -9n -c "${from}"
		OUTPUT_FILE "${to}" COMMAND_ERROR_IS_FATAL ANY)
	file(CHMOD "${to}" PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
	file(REMOVE "${from}")
endfunction()

file(GLOB pages "${root}/${CPACK_ZQ_MANDIR}/man*/*")
foreach(page IN LISTS pages)
	compress("${page}" "${page}.gz")
endforeach()

if(CPACK_GENERATOR STREQUAL "RPM")
	# The licence in RPM's folder for licences, apart from the docs; the
	# folders at 0755, whatever the umask.
	set(licences "${root}/${CPACK_ZQ_RPM_LICENSEDIR}")
	get_filename_component(all_licences "${licences}" DIRECTORY)
	file(MAKE_DIRECTORY "${licences}")
	file(CHMOD "${all_licences}" "${licences}" PERMISSIONS
		OWNER_READ OWNER_WRITE OWNER_EXECUTE
		GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)
	file(RENAME "${doc}/LICENSE" "${licences}/LICENSE")
	include(${CMAKE_CURRENT_LIST_DIR}/ZqDateTree.cmake)
	zq_date_tree(RPM "${CPACK_TEMPORARY_DIRECTORY}")
	return()
endif()

compress("${doc}/CHANGELOG" "${doc}/changelog.gz")

file(READ "${doc}/LICENSE" licence)
file(REMOVE "${doc}/LICENSE")
if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
	message(FATAL_ERROR "LICENSE: no copyright line followed by the terms")
endif()
set(holder "${CMAKE_MATCH_1}")
string(REGEX REPLACE "\n\n" "\n.\n" terms "${CMAKE_MATCH_2}")
string(REPLACE "\n" "\n " terms "${terms}")
file(WRITE "${doc}/copyright"
"Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/
Upstream-Name: ${CPACK_PACKAGE_NAME}

Files: *
Copyright: ${holder}
License: ISC

License: ISC
 ${terms}
")
