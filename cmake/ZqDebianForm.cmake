# SPDX-License-Identifier: ISC
# Run by CPack on the staged files before each package is made.  A DEB
# gets the files in Debian's own form: man pages and the changelog
# compressed with gzip -9n, and the licence as a machine-readable
# copyright file.  Other packages keep the files as installed.

if(NOT CPACK_GENERATOR STREQUAL "DEB")
	return()
endif()
if(NOT CPACK_ZQ_GZIP)
	message(FATAL_ERROR "gzip is needed to make the DEB package")
endif()

set(root "${CPACK_TEMPORARY_DIRECTORY}${CPACK_PACKAGING_INSTALL_PREFIX}")
set(doc "${root}/${CPACK_ZQ_DOCDIR}")

# -n: no name or time in the header, so the bytes depend on the text alone.
function(compress from to)
	execute_process(COMMAND "${CPACK_ZQ_GZIP}" -9n -c "${from}"
		OUTPUT_FILE "${to}" COMMAND_ERROR_IS_FATAL ANY)
	file(REMOVE "${from}")
endfunction()

file(GLOB pages "${root}/${CPACK_ZQ_MANDIR}/man*/*")
foreach(page IN LISTS pages)
	compress("${page}" "${page}.gz")
endforeach()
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
