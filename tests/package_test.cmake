# SPDX-License-Identifier: ISC
# Makes the build's packages in a scratch folder, with SOURCE_DATE_EPOCH
# far ahead of the build clock, and checks that each holds exactly FILES,
# the full paths that the build installs, under PREFIX (in Debian's form
# in a DEB), that every entry is dated SOURCE_DATE_EPOCH, and that each
# has its mode: programs 0755, other files 0644, directories 0755.  Takes
# CPACK, BUILD_DIR, SCRATCH, GENERATORS, FILES, PREFIX, the full BINDIR,
# MANDIR and DOCDIR, and TAR, DPKG_DEB and ZIPINFO for reading the
# packages.
cmake_minimum_required(VERSION 3.20)

set(epoch 4102444800)
set(day "2100-01-01 00:00")
set(ENV{SOURCE_DATE_EPOCH} ${epoch})

# The paths as the packages hold them: relative to the prefix.
foreach(dir IN ITEMS FILES BINDIR MANDIR DOCDIR)
	set(${dir}_relative)
	foreach(path IN LISTS ${dir})
		cmake_path(IS_PREFIX PREFIX "${path}" NORMALIZE under)
		if(NOT under)
			message(FATAL_ERROR "${path} is installed outside ${PREFIX}, "
				"where no package can move it")
		endif()
		cmake_path(RELATIVE_PATH path BASE_DIRECTORY "${PREFIX}")
		list(APPEND ${dir}_relative "${path}")
	endforeach()
endforeach()

# Checks `listing`, of lines "<mode> <date> <time> <name>", against
# `expected`; a program is a file in a folder ending in `bindir`.
function(check package listing expected bindir)
	string(REGEX REPLACE "\n$" "" listing "${listing}")
	string(REPLACE "\n" ";" lines "${listing}")
	set(names)
	foreach(line IN LISTS lines)
		if(NOT line MATCHES "^([-dlrwxsStT]+) +([^ ]+ [0-9][0-9]:[0-9][0-9])[:0-9]* (.*)$")
			message(FATAL_ERROR "${package}: cannot read: ${line}")
		endif()
		set(mode "${CMAKE_MATCH_1}")
		set(when "${CMAKE_MATCH_2}")
		set(name "${CMAKE_MATCH_3}")
		if(NOT when STREQUAL day)
			message(FATAL_ERROR "${package}: ${name} is dated ${when}, "
				"not ${day}")
		endif()
		set(want -rw-r--r--)
		if(name MATCHES "/$")
			set(want drwxr-xr-x)
		elseif(name MATCHES "(^|/)${bindir}/[^/]+$")
			set(want -rwxr-xr-x)
		endif()
		if(NOT mode STREQUAL want)
			message(FATAL_ERROR "${package}: ${name} has mode ${mode}, not ${want}")
		endif()
		if(NOT name MATCHES "/$")
			list(APPEND names "${name}")
		endif()
	endforeach()
	list(SORT names)
	list(SORT expected)
	if(NOT names STREQUAL expected)
		message(FATAL_ERROR "${package} holds:\n  ${names}\nnot:\n  ${expected}")
	endif()
endfunction()

file(REMOVE_RECURSE "${SCRATCH}")
foreach(generator IN LISTS GENERATORS)
	execute_process(
		COMMAND "${CPACK}" --config "${BUILD_DIR}/CPackConfig.cmake"
			-G ${generator} -B "${SCRATCH}"
		RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
	if(NOT status EQUAL 0)
		message(FATAL_ERROR "cpack -G ${generator} failed:\n${out}")
	endif()
endforeach()

file(GLOB packages "${SCRATCH}/*.tar.gz" "${SCRATCH}/*.deb" "${SCRATCH}/*.zip")
list(LENGTH GENERATORS wanted)
list(LENGTH packages made)
if(NOT made EQUAL wanted)
	message(FATAL_ERROR "made ${packages} for ${GENERATORS}")
endif()
foreach(package IN LISTS packages)
	get_filename_component(name "${package}" NAME)
	set(tar_listing "${TAR}" -tv --full-time --utc)
	if(name MATCHES "^(.*)\\.tar\\.gz$")
		set(expected ${FILES_relative})
		list(TRANSFORM expected PREPEND "${CMAKE_MATCH_1}/")
		execute_process(COMMAND ${tar_listing} -z -f "${package}"
			COMMAND sed -E "s/^([^ ]+) +([^ ]+ +){2}/\\1 /"
			OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
	elseif(name MATCHES "\\.deb$")
		# Debian's form: under /usr, pages and changelog compressed, the
		# licence as the copyright file.
		set(expected)
		foreach(file IN LISTS FILES_relative)
			if(file MATCHES "^${MANDIR_relative}/")
				string(APPEND file ".gz")
			elseif(file STREQUAL "${DOCDIR_relative}/CHANGELOG")
				set(file "${DOCDIR_relative}/changelog.gz")
			elseif(file STREQUAL "${DOCDIR_relative}/LICENSE")
				set(file "${DOCDIR_relative}/copyright")
			endif()
			list(APPEND expected "./usr/${file}")
		endforeach()
		execute_process(COMMAND "${DPKG_DEB}" --fsys-tarfile "${package}"
			COMMAND ${tar_listing}
			COMMAND sed -E "s/^([^ ]+) +([^ ]+ +){2}/\\1 /"
			OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
	else()
		string(REGEX REPLACE "\\.zip$" "" top "${name}")
		set(expected ${FILES_relative})
		list(TRANSFORM expected PREPEND "${top}/")
		# zipinfo -T: yyyymmdd.hhmmss, in local time.
		execute_process(COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC
				"${ZIPINFO}" -T -s "${package}"
			COMMAND sed -nE "s/^([-d][^ ]*) .* ([0-9]{4})([0-9]{2})([0-9]{2})\\.([0-9]{2})([0-9]{2})[0-9]{2} (.*)$/\\1 \\2-\\3-\\4 \\5:\\6 \\7/p"
			OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
	endif()
	check("${name}" "${listing}" "${expected}" "${BINDIR_relative}")
endforeach()
