# SPDX-License-Identifier: ISC
# Run by cpack before each generator, with CPACK_PACKAGE_CONTACT as the
# configuration or `cpack -D` gave it: the RPM names that packager, who
# also signs its latest changelog entry, as the DEB's maintainer field
# names them.  The changelog is the recipe's (CPACK_ZQ_RPM_CHANGELOG).

if(NOT CPACK_GENERATOR STREQUAL "RPM")
	return()
endif()
# CPack would name the host's architecture instead.
if(CPACK_ZQ_NO_RPM_PLATFORM)
	message(FATAL_ERROR "rpm has no platform for ${CPACK_ZQ_NO_RPM_PLATFORM} "
		"(cmake/ZqArchitectures.cmake): no RPM is made for it")
endif()

set(changelog "${CPACK_ZQ_RPM_CHANGELOG}")
if(NOT CPACK_PACKAGE_CONTACT STREQUAL "")
	string(REPLACE "%" "%%" packager "${CPACK_PACKAGE_CONTACT}")
	string(APPEND CPACK_RPM_SPEC_MORE_DEFINE "\n%define packager ${packager}")
	# * <weekday> <month> <day> <year> <author> - <version>-<release>
	set(heading "^(\\* [A-Z][a-z][a-z] [A-Z][a-z][a-z] [0-9]+ [0-9]+) [^\n]+ (- [^ \n]+\n)")
	if(NOT changelog MATCHES "${heading}")
		message(FATAL_ERROR "the recipe's latest changelog entry has no heading")
	endif()
	string(REGEX REPLACE "${heading}" "\\1 ${packager} \\2" changelog "${changelog}")
endif()
set(CPACK_RPM_CHANGELOG_FILE "${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/rpm-changelog")
file(WRITE "${CPACK_RPM_CHANGELOG_FILE}" "${changelog}\n")
