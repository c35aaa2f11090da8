# SPDX-License-Identifier: ISC
# The RPM recipe, zq.spec, at the top of the source release:
# the packages' one statement of their summary, their description and
# RPM's changelog, read here for CPack.  CPack's RPM takes its file list
# from what the build installs, zq_rpm_files(); the spec file's own, which
# the rpm_recipe test holds to it, is written there.  Takes the
# GNUInstallDirs dirs and ZQ_INSTALLED_FILES from ZqInstall.cmake; sets
# zq_rpm_summary, zq_rpm_license, zq_rpm_release, zq_rpm_description and
# zq_rpm_changelog.
include_guard(GLOBAL)

set(zq_recipe "${PROJECT_SOURCE_DIR}/zq.spec")
set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${zq_recipe}")
file(READ "${zq_recipe}" zq_recipe_text)

# The tags CPack's packages take; the release without the distribution's
# own tag.
foreach(tag IN ITEMS Summary License Release)
	if(NOT zq_recipe_text MATCHES "\n${tag}: *([^%\n]+)")
		message(FATAL_ERROR "${zq_recipe}: no ${tag}")
	endif()
	string(TOLOWER "zq_rpm_${tag}" var)
	string(STRIP "${CMAKE_MATCH_1}" ${var})
endforeach()
# A section runs to the next line that starts with %.
foreach(section IN ITEMS description changelog)
	string(FIND "${zq_recipe_text}" "\n%${section}\n" at)
	if(at EQUAL -1)
		message(FATAL_ERROR "${zq_recipe}: no %${section}")
	endif()
	string(LENGTH "\n%${section}\n" length)
	math(EXPR at "${at} + ${length}")
	string(SUBSTRING "${zq_recipe_text}" ${at} -1 text)
	string(REGEX MATCH "^(([^%\n][^\n]*)?\n)*" text "${text}")
	string(STRIP "${text}" zq_rpm_${section})
endforeach()

# Sets `var` to the RPM's file list, each path under `prefix` in place of
# the install prefix and each man page's followed by `pages` (rpmbuild
# compresses them after the install, CPack before): the docs marked as
# such and the doc folder the package's own.  The licence is not in it:
# RPM keeps licences apart from the docs, which an install may leave out.
function(zq_rpm_files var prefix pages)
	get_property(files GLOBAL PROPERTY ZQ_INSTALLED_FILES)
	set(entries)
	foreach(file IN LISTS files CMAKE_INSTALL_FULL_DOCDIR)
		cmake_path(NORMAL_PATH file OUTPUT_VARIABLE path)
		cmake_path(IS_PREFIX CMAKE_INSTALL_PREFIX "${path}" NORMALIZE under)
		if(under)
			cmake_path(RELATIVE_PATH path BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}")
			set(path "${prefix}/${path}")
		endif()
		cmake_path(IS_PREFIX CMAKE_INSTALL_FULL_MANDIR "${file}" NORMALIZE page)
		cmake_path(IS_PREFIX CMAKE_INSTALL_FULL_DOCDIR "${file}" NORMALIZE doc)
		cmake_path(GET file FILENAME name)
		if(file STREQUAL CMAKE_INSTALL_FULL_DOCDIR)
			list(APPEND entries "%dir ${path}")
		elseif(page)
			list(APPEND entries "${path}${pages}")
		elseif(doc AND NOT name STREQUAL "LICENSE")
			list(APPEND entries "%doc ${path}")
		elseif(NOT doc)
			list(APPEND entries "${path}")
		endif()
	endforeach()
	set(${var} "${entries}" PARENT_SCOPE)
endfunction()

