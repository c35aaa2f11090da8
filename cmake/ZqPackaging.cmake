# SPDX-License-Identifier: ISC
# The packages: TGZ, DEB and RPM, or a ZIP for Windows, made reproducible
# by ZqDistroForm.cmake (the staged files in the form a distribution ships
# them) and ZqRepack.cmake (each archive made again from the staged files
# alone).  Takes ZQ_NATIVE_WINDOWS, ZQ_STATIC, the described
# toolchain_c_library, zq_bindir, zq_mandir and zq_docdir, and from
# ZqRpmRecipe.cmake the summary, the description, the licence, the
# release, RPM's changelog and zq_rpm_files(), and the tools of
# ZqTools.cmake; sets CPack's settings.
include_guard(GLOBAL)

include(${CMAKE_CURRENT_LIST_DIR}/ZqRpmRecipe.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/ZqTools.cmake)
# CPack writes its settings into a file of its own as they are: the
# recipe's texts go with their backslashes, dollars and quotes escaped.
foreach(text IN ITEMS summary description changelog)
	string(REGEX REPLACE "([\\\$\"])" "\\\\\\1" zq_cpack_${text} "${zq_rpm_${text}}")
endforeach()

set(CPACK_PACKAGE_NAME zq)
set(CPACK_PACKAGE_VENDOR "zq maintainers")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "${zq_cpack_summary}")
set(CPACK_PACKAGE_CONTACT "zq maintainers <maintainers@zq.invalid>" CACHE STRING
	"Maintainer named in the packages, as \"Name <address>\"; packagers set their own")
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_RESOURCE_FILE_README ${PROJECT_SOURCE_DIR}/README.md)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS ${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
if(ZQ_NATIVE_WINDOWS)
	set(CPACK_GENERATOR ZIP)
else()
	set(CPACK_GENERATOR TGZ)
endif()
set(CPACK_SOURCE_GENERATOR TGZ)
# Matched against absolute paths: anchored at the tree, so that a parent
# folder named build does not empty the package.  `dist` is the release.
# CPack reads the patterns back through a file of its own, hence the
# doubled backslashes.
string(REGEX REPLACE "([][+.*()^$?|\\\\])" "\\\\\\\\\\1" zq_source_regex "${PROJECT_SOURCE_DIR}")
set(CPACK_SOURCE_IGNORE_FILES "^${zq_source_regex}/(\\\\.git|build[^/]*|_CPack_Packages)/")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "${zq_cpack_description}")
# CPack's own guess of the architecture knows only the host: a cross
# build for Linux names its machine by the multiarch name that CMake
# found in the compiler's own library folders, else by the compiler's
# triple, and Debian's and rpm's names for it by that.
if(CMAKE_CROSSCOMPILING AND CMAKE_SYSTEM_NAME STREQUAL "Linux")
	include(${CMAKE_CURRENT_LIST_DIR}/ZqArchitectures.cmake)
	set(zq_package_machine "${CMAKE_LIBRARY_ARCHITECTURE}")
	set(zq_package_key multiarch)
	if(NOT zq_package_machine)
		zq_target_machine(zq_package_machine)
		set(zq_package_key triple)
	endif()
	zq_architecture(CPACK_RPM_PACKAGE_ARCHITECTURE rpm ${zq_package_key} "${zq_package_machine}")
	# A machine that rpm has no platform for makes no RPM
	# (scripts/ZqPackager.cmake stops one asked for).
	set(CPACK_ZQ_NO_RPM_PLATFORM "")
	if(CPACK_RPM_PACKAGE_ARCHITECTURE STREQUAL "-")
		set(CPACK_ZQ_NO_RPM_PLATFORM "${zq_package_machine}")
		set(CPACK_RPM_PACKAGE_ARCHITECTURE "")
	elseif(NOT CPACK_RPM_PACKAGE_ARCHITECTURE)
		message(FATAL_ERROR "The cross target ${zq_package_machine} has no row in "
			"cmake/ZqArchitectures.cmake, which names its packages' architecture: "
			"add one")
	endif()
	if(ZQ_DPKG_ARCHITECTURE)
		zq_dpkg_architecture(CPACK_DEBIAN_PACKAGE_ARCHITECTURE ARCH "" "${zq_package_machine}")
	endif()
endif()
# dpkg-shlibdeps finds a cross build's C library where the compiler links
# it from, and reads the shlibs of the cross package that holds it
# (ZqRepack.cmake drops the architecture that these name, the package's
# own).
zq_described(zq_c_library toolchain_c_library)
if(ZQ_DPKG_SHLIBDEPS AND CMAKE_CROSSCOMPILING AND zq_c_library STREQUAL "glibc")
	set(zq_target_flags)
	if(CMAKE_CXX_COMPILER_TARGET)
		set(zq_target_flags "${CMAKE_CXX_COMPILE_OPTIONS_TARGET}${CMAKE_CXX_COMPILER_TARGET}")
	endif()
	execute_process(COMMAND "${CMAKE_CXX_COMPILER}" ${zq_target_flags} -print-file-name=libc.so
		OUTPUT_VARIABLE zq_libc OUTPUT_STRIP_TRAILING_WHITESPACE ERROR_QUIET)
	# libc.so is a linker script that names the libraries a program
	# comes to need, the loader among them (in lib64 on mips64el).
	if(IS_ABSOLUTE "${zq_libc}")
		set(zq_libc_files "${zq_libc}")
		file(STRINGS "${zq_libc}" zq_libc_script REGEX "GROUP")
		string(REGEX MATCHALL "/[^ ()]+" zq_named "${zq_libc_script}")
		list(APPEND zq_libc_files ${zq_named})
		foreach(file IN LISTS zq_libc_files)
			get_filename_component(dir "${file}" DIRECTORY)
			get_filename_component(dir "${dir}" REALPATH)
			list(APPEND CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS "${dir}")
		endforeach()
		list(REMOVE_DUPLICATES CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS)
	endif()
endif()
if(ZQ_DPKG_SHLIBDEPS AND (NOT CMAKE_CROSSCOMPILING OR CPACK_DEBIAN_PACKAGE_SHLIBDEPS_PRIVATE_DIRS))
	set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
elseif(NOT ZQ_STATIC)
	set(CPACK_DEBIAN_PACKAGE_DEPENDS libc6)
	if(CMAKE_CXX_COMPILER MATCHES "musl")
		set(CPACK_DEBIAN_PACKAGE_DEPENDS musl)
	endif()
endif()

# The RPM, as rpmlint would have it, with its man pages compressed by
# ZqDistroForm.cmake.  It owns its own files and its doc folder alone,
# and is the same from builds at any path: every time in it is
# SOURCE_DATE_EPOCH, the build host a fixed name, and no build-id links
# (whose folders other packages share).
set(CPACK_RPM_FILE_NAME RPM-DEFAULT)
set(CPACK_RPM_PACKAGE_LICENSE "${zq_rpm_license}")
set(CPACK_RPM_PACKAGE_RELEASE ${zq_rpm_release})
set(CPACK_RPM_PACKAGE_DESCRIPTION "${zq_cpack_description}")
# CPack strips the programs already; rpmbuild's own scripts would strip
# and compress again, and date what they touch by the clock.
string(CONCAT CPACK_RPM_SPEC_MORE_DEFINE
	"%define __os_install_post %{nil}\n"
	"%define _build_id_links none\n"
	"%define _buildhost reproducible\n"
	"%define use_source_date_epoch_as_buildtime 1\n"
	"%define clamp_mtime_to_source_date_epoch 1")
# Not relocatable.  The licence where rpm's %license puts it, as the
# recipe's RPM has it (ZqDistroForm.cmake moves it there), and the docs
# marked as zq_rpm_files() marks them, which CPack's own list cannot say.
# ZqPackager.cmake names the packager and the changelog's latest author
# as cpack runs.  The source RPM that rpmbuild names in every package,
# zq-<version>-<release>.src.rpm, is the one that the recipe makes of
# the source release: rpm takes a package that names none for a source
# package.
set(CPACK_PACKAGE_RELOCATABLE OFF)
set(CPACK_ZQ_RPM_LICENSEDIR share/licenses/${CPACK_PACKAGE_NAME})
zq_rpm_files(CPACK_RPM_USER_FILELIST /usr .gz)
list(FILTER CPACK_RPM_USER_FILELIST INCLUDE REGEX "^%doc ")
list(APPEND CPACK_RPM_USER_FILELIST "%license /usr/${CPACK_ZQ_RPM_LICENSEDIR}/LICENSE")
# The folders that hold its files are the system's, and so is every
# folder above them and above its doc folder (openSUSE's
# /usr/share/doc/packages): each as CPack's RPM sees it, under /usr,
# from the dirs the build was given.  CPack's own list names only the
# usual ones.
set(CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION)
foreach(zq_dir IN ITEMS "${zq_bindir}" "${zq_mandir}/man1" "${zq_docdir}/.." "${zq_datadir}"
		"${CPACK_ZQ_RPM_LICENSEDIR}/..")
	if(NOT IS_ABSOLUTE "${zq_dir}")
		set(zq_dir "/usr/${zq_dir}")
	endif()
	cmake_path(NORMAL_PATH zq_dir)
	string(REGEX REPLACE "(.)/$" "\\1" zq_dir "${zq_dir}")
	while(NOT zq_dir STREQUAL "/")
		list(APPEND CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION "${zq_dir}")
		cmake_path(GET zq_dir PARENT_PATH zq_dir)
	endwhile()
endforeach()
list(REMOVE_DUPLICATES CPACK_RPM_EXCLUDE_FROM_AUTO_FILELIST_ADDITION)
# What the packaging scripts need to know of this build.
set(CPACK_ZQ_GZIP "${ZQ_GZIP}")
set(CPACK_ZQ_TAR "${ZQ_TAR}")
set(CPACK_ZQ_DPKG_DEB "${ZQ_DPKG_DEB}")
set(CPACK_ZQ_ZIP "${ZQ_ZIP}")
set(CPACK_ZQ_TOUCH "${ZQ_TOUCH}")
set(CPACK_ZQ_MANDIR "${zq_mandir}")
set(CPACK_ZQ_DOCDIR "${zq_docdir}")
set(CPACK_ZQ_RPM_CHANGELOG "${zq_cpack_changelog}")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_CURRENT_LIST_DIR}/scripts/ZqPackager.cmake)
set(CPACK_PRE_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/scripts/ZqDistroForm.cmake)
set(CPACK_POST_BUILD_SCRIPTS ${CMAKE_CURRENT_LIST_DIR}/scripts/ZqRepack.cmake)
include(CPack)
