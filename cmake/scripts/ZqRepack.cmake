# SPDX-License-Identifier: ISC
# Run by CPack on each package it has made, to make the package depend on
# the staged files alone: not on the order in which the filesystem lists
# them, nor on the sizes it gives directories.  Where SOURCE_DATE_EPOCH is
# set, every time in the package is that time, whatever the build clock
# said when the files were made: clamping alone would keep the times of a
# clock that is behind.

include(${CMAKE_CURRENT_LIST_DIR}/ZqDateTree.cmake)

set(stage "${CPACK_TEMPORARY_DIRECTORY}")
set(epoch "$ENV{SOURCE_DATE_EPOCH}")

foreach(package IN LISTS CPACK_PACKAGE_FILES)
	if(package MATCHES "\\.tar\\.gz$")
		if(NOT CPACK_ZQ_TAR OR NOT CPACK_ZQ_GZIP)
			message(FATAL_ERROR "GNU tar and gzip are needed to make the TGZ package")
		endif()
		set(times)
		if(NOT epoch STREQUAL "")
			set(times --mtime=@${epoch})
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
	elseif(package MATCHES "\\.zip$")
		if(NOT CPACK_ZQ_ZIP OR NOT CPACK_ZQ_TOUCH)
			message(FATAL_ERROR "Info-ZIP's zip and GNU touch are needed to make the ZIP package")
		endif()
		# The archive libraries' zip writers (CPack's, cmake -E tar's)
		# record each file's access and change times and its owner:
		# Info-ZIP's -X leaves those out.  Files alone, since a directory
		# named to the archiver is walked in the filesystem's order; modes
		# as the install made them, whatever the umask; DOS times are
		# local, hence UTC.
		get_filename_component(parent "${stage}" DIRECTORY)
		file(GLOB_RECURSE files LIST_DIRECTORIES false RELATIVE "${parent}"
			"${stage}/*")
		list(SORT files)
		foreach(file IN LISTS files)
			set(execute)
			if(file MATCHES "/bin/[^/]+$")
				set(execute OWNER_EXECUTE GROUP_EXECUTE WORLD_EXECUTE)
			endif()
			file(CHMOD "${parent}/${file}" PERMISSIONS
				OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ ${execute})
		endforeach()
		zq_date_tree(ZIP "${stage}")
		file(REMOVE "${package}")
		execute_process(
			COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC
				"${CPACK_ZQ_ZIP}" -X -D -9 -q "${package}" ${files}
			WORKING_DIRECTORY "${parent}"
			COMMAND_ERROR_IS_FATAL ANY)
	elseif(package MATCHES "\\.deb$")
		if(NOT CPACK_ZQ_DPKG_DEB)
			message(FATAL_ERROR "dpkg-deb is needed to make the DEB package")
		endif()
		# Installed-Size as dpkg-gencontrol counts it: each file's size in
		# KiB, rounded up, and one for each directory, the top one too.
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
		# The prefix's own directories count too, and the top one.
		string(REGEX MATCHALL "/[^/]+" prefix "${CPACK_PACKAGING_INSTALL_PREFIX}")
		list(LENGTH prefix dirs)
		math(EXPR size "${size} + ${dirs} + 1")

		set(tree "${CPACK_TOPLEVEL_DIRECTORY}/deb-rebuild")
		file(REMOVE_RECURSE "${tree}")
		execute_process(COMMAND "${CPACK_ZQ_DPKG_DEB}" --raw-extract "${package}" "${tree}"
			COMMAND_ERROR_IS_FATAL ANY)
		file(READ "${tree}/DEBIAN/control" control)
		string(REGEX REPLACE "\nInstalled-Size: [0-9]+\n" "\nInstalled-Size: ${size}\n"
			control "${control}")
		# A cross package's shlibs qualify the dependency with the
		# package's own architecture, which a binary package's
		# relations do not name.
		string(REGEX MATCH "(^|\n)Architecture: [^\n]+" arch "${control}")
		string(REGEX MATCH "(^|\n)Depends: [^\n]+" depends "${control}")
		if(arch AND depends)
			string(REGEX REPLACE "^\n?Architecture: " ":" arch "${arch}")
			string(REPLACE "${arch}" "" unqualified "${depends}")
			string(REPLACE "${depends}" "${unqualified}" control "${control}")
		endif()
		file(WRITE "${tree}/DEBIAN/control" "${control}")
		# Modes as the install made them, whatever the umask of extraction.
		execute_process(COMMAND chmod -R u+rwX,go=rX "${tree}" COMMAND_ERROR_IS_FATAL ANY)
		zq_date_tree(DEB "${tree}")
		execute_process(
			COMMAND "${CPACK_ZQ_DPKG_DEB}" --root-owner-group --build "${tree}" "${package}"
			OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)
		file(REMOVE_RECURSE "${tree}")
	endif()
endforeach()
