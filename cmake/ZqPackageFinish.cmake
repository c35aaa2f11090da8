# SPDX-License-Identifier: ISC
# Run by CPack on each package it has made, to make the package depend on
# the staged files alone: not on the order in which the filesystem lists
# them, nor on the sizes it gives directories.  Times are clamped to
# SOURCE_DATE_EPOCH where that is set.

set(stage "${CPACK_TEMPORARY_DIRECTORY}")
set(epoch "$ENV{SOURCE_DATE_EPOCH}")

foreach(package IN LISTS CPACK_PACKAGE_FILES)
	if(package MATCHES "\\.tar\\.gz$")
		if(NOT CPACK_ZQ_TAR OR NOT CPACK_ZQ_GZIP)
			message(FATAL_ERROR "GNU tar and gzip are needed to make the TGZ package")
		endif()
		set(times)
		if(NOT epoch STREQUAL "")
			set(times --mtime=@${epoch} --clamp-mtime)
		endif()
		get_filename_component(top "${stage}" NAME)
		get_filename_component(parent "${stage}" DIRECTORY)
		execute_process(
			COMMAND "${CPACK_ZQ_TAR}" --create --format=gnu --sort=name
				--owner=0 --group=0 --numeric-owner --mode=u+rwX,go=rX ${times}
				--directory "${parent}" "${top}"
			COMMAND "${CPACK_ZQ_GZIP}" -9n
			OUTPUT_FILE "${package}"
			COMMAND_ERROR_IS_FATAL ANY)
	elseif(package MATCHES "\\.deb$")
		if(NOT CPACK_ZQ_DPKG_DEB)
			message(FATAL_ERROR "dpkg-deb is needed to make the DEB package")
		endif()
		# Installed-Size as dpkg counts it: each file's size in KiB,
		# rounded up, and one for each directory.
		set(size 0)
		file(GLOB_RECURSE entries LIST_DIRECTORIES true
			"${stage}${CPACK_PACKAGING_INSTALL_PREFIX}/*")
		foreach(entry IN LISTS entries)
			if(IS_DIRECTORY "${entry}")
				math(EXPR size "${size} + 1")
			else()
				file(SIZE "${entry}" bytes)
				math(EXPR size "${size} + (${bytes} + 1023) / 1024")
			endif()
		endforeach()
		# The prefix's own directories count too.
		string(REGEX MATCHALL "/[^/]+" prefix "${CPACK_PACKAGING_INSTALL_PREFIX}")
		list(LENGTH prefix dirs)
		math(EXPR size "${size} + ${dirs}")

		set(tree "${CPACK_TOPLEVEL_DIRECTORY}/deb-rebuild")
		file(REMOVE_RECURSE "${tree}")
		execute_process(COMMAND "${CPACK_ZQ_DPKG_DEB}" --raw-extract "${package}" "${tree}"
			COMMAND_ERROR_IS_FATAL ANY)
		file(READ "${tree}/DEBIAN/control" control)
		string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${size}\n"
			control "${control}")
		file(WRITE "${tree}/DEBIAN/control" "${control}")
		# Modes as the install made them, whatever the umask of extraction.
		execute_process(COMMAND chmod -R u+rwX,go=rX "${tree}" COMMAND_ERROR_IS_FATAL ANY)
		execute_process(
			COMMAND "${CPACK_ZQ_DPKG_DEB}" --root-owner-group --build "${tree}" "${package}"
			OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
		file(REMOVE_RECURSE "${tree}")
	endif()
endforeach()
