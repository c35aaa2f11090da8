# SPDX-License-Identifier: ISC
# Makes the build's packages in a scratch folder, with SOURCE_DATE_EPOCH
# far ahead of the build clock, and checks that each holds exactly the
# full paths that the build installs, under its prefix (in the
# distribution's form in a DEB or an RPM), that every entry is dated
# SOURCE_DATE_EPOCH and owned by root, and that each has its mode:
# programs 0755, other files 0644, directories 0755.  An RPM owns no
# directory but its doc and licence folders and that of the expected
# output, holds the licence where rpm puts one marked %license, marks the
# docs and pages %doc and nothing else, and is not relocatable.  A DEB and an RPM name the architecture
# of the machine the build declares, and the packager that cpack is given
# (one of the test's own, not the changelog's), the RPM also as the
# author of its latest changelog entry; they have one summary and one
# description.  A DEB's Installed-Size is its files' as dpkg counts them,
# and, where dpkg-shlibdeps made it for glibc programs, its C library
# dependency names the library's package at a version from the newest
# GLIBC_ version that the programs need to the newest that the library
# that the build's compiler links has.  Takes the build's DESCRIPTION,
# SCRATCH and UMASK (for making the packages).
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/rpm_folder.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/lines.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/install_script.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/description.cmake)

set(program_files "${zq_sign_marks}" "${zq_greeting}")
# The compiler of a glibc build, which the DEB's C library dependency is
# held to.
set(glibc_compiler "")
if(zq_toolchain_c_library STREQUAL "glibc" AND NOT zq_static_link)
	set(glibc_compiler ${zq_compiler})
endif()

set(epoch 4102444800)
set(day "2100-01-01T00:00:00")
set(ENV{SOURCE_DATE_EPOCH} ${epoch})
set(contact "zq package test <package-test@zq.invalid>")

# Every package holds the licence, whether the install puts it or not.
if(NOT "${zq_full_docdir}/LICENSE" IN_LIST zq_installed_files)
	list(APPEND zq_installed_files "${zq_full_docdir}/LICENSE")
endif()

# The folder of the expected output, which the install puts as data of
# the package's own: an RPM owns it.
set(zq_full_datadir)
foreach(file IN LISTS zq_installed_files)
	if(file MATCHES "^(.*)/expected-output$")
		set(zq_full_datadir "${CMAKE_MATCH_1}")
	endif()
endforeach()
if(NOT zq_full_datadir)
	message(FATAL_ERROR "the install puts no expected-output: [${zq_installed_files}]")
endif()

# The paths as the packages hold them: relative to the prefix.
foreach(dir IN ITEMS installed_files full_bindir full_mandir full_docdir full_datadir)
	set(${dir}_relative)
	foreach(path IN LISTS zq_${dir})
		cmake_path(IS_PREFIX zq_install_prefix "${path}" NORMALIZE under)
		if(NOT under)
			message(FATAL_ERROR "${path} is installed outside ${zq_install_prefix}, "
				"where no package can move it")
		endif()
		cmake_path(RELATIVE_PATH path BASE_DIRECTORY "${zq_install_prefix}")
		list(APPEND ${dir}_relative "${path}")
	endforeach()
endforeach()

# Checks `listing`, of lines "<mode> <owner> <when> <name>", against the
# files `expected` and, where `dirs` is not "any", the directories; each
# entry dated `date`.  A program is a file in a folder ending in the
# build's bindir.
function(check package listing date expected dirs)
	zq_lines(lines "${listing}")
	set(names)
	set(owned_dirs)
	foreach(line IN LISTS lines)
		if(NOT line MATCHES "^([-dlrwxsStT]+) ([^ ]+) ([^ ]+) (.*)$")
			message(FATAL_ERROR "${package}: cannot read: ${line}")
		endif()
		set(mode "${CMAKE_MATCH_1}")
		set(owner "${CMAKE_MATCH_2}")
		set(when "${CMAKE_MATCH_3}")
		set(name "${CMAKE_MATCH_4}")
		if(NOT when STREQUAL date)
			message(FATAL_ERROR "${package}: ${name} is dated ${when}, not ${date}")
		endif()
		if(NOT owner MATCHES "^(0/0|root/root|-)$")
			message(FATAL_ERROR "${package}: ${name} is owned by ${owner}, not root")
		endif()
		set(want -rw-r--r--)
		if(mode MATCHES "^d")
			set(want drwxr-xr-x)
			string(REGEX REPLACE "/$" "" name "${name}")
			list(APPEND owned_dirs "${name}")
		elseif(name MATCHES "(^|/)${full_bindir_relative}/[^/]+$")
			set(want -rwxr-xr-x)
		endif()
		if(NOT mode STREQUAL want)
			message(FATAL_ERROR "${package}: ${name} has mode ${mode}, not ${want}")
		endif()
		if(NOT mode MATCHES "^d")
			list(APPEND names "${name}")
		endif()
	endforeach()
	foreach(kind IN ITEMS names owned_dirs)
		set(wanted "${expected}")
		if(kind STREQUAL "owned_dirs")
			if(dirs STREQUAL "any")
				continue()
			endif()
			set(wanted "${dirs}")
		endif()
		list(SORT ${kind})
		list(SORT wanted)
		if(NOT ${kind} STREQUAL wanted)
			message(FATAL_ERROR "${package} holds:\n  ${${kind}}\nnot:\n  ${wanted}")
		endif()
	endforeach()
endfunction()

# The files in Debian's and RPM's form under `top`: pages compressed, in
# a DEB the changelog compressed and the licence as the copyright file,
# in an RPM the licence in `licences`.
function(distribution_form var top debian licences)
	set(files)
	foreach(file IN LISTS installed_files_relative)
		if(file MATCHES "^${full_mandir_relative}/")
			string(APPEND file ".gz")
		elseif(debian AND file STREQUAL "${full_docdir_relative}/CHANGELOG")
			set(file "${full_docdir_relative}/changelog.gz")
		elseif(debian AND file STREQUAL "${full_docdir_relative}/LICENSE")
			set(file "${full_docdir_relative}/copyright")
		elseif(file STREQUAL "${full_docdir_relative}/LICENSE")
			set(file "${licences}/LICENSE")
		endif()
		list(APPEND files "${top}${file}")
	endforeach()
	set(${var} ${files} PARENT_SCOPE)
endfunction()

# Checks the RPM's file marks, from lines "<marks> <name>": the licence
# %license alone, the docs and the pages %doc, nothing else marked.
function(check_marks package listing licence)
	zq_lines(lines "${listing}")
	set(licensed)
	foreach(line IN LISTS lines)
		if(NOT line MATCHES "^([a-z]*) (/.*)$")
			message(FATAL_ERROR "${package}: cannot read the marks: ${line}")
		endif()
		set(marks "${CMAKE_MATCH_1}")
		set(name "${CMAKE_MATCH_2}")
		set(want "")
		if(name STREQUAL licence)
			set(want l)
			set(licensed "${name}")
		elseif(name MATCHES "^/usr/(${full_mandir_relative}|${full_docdir_relative})/.")
			set(want d)
		endif()
		if(NOT marks STREQUAL want)
			message(FATAL_ERROR "${package}: ${name} is marked '${marks}', not '${want}'")
		endif()
	endforeach()
	if(NOT licensed)
		message(FATAL_ERROR "${package}: no licence at ${licence}")
	endif()
endfunction()

# The newest of the GLIBC_x.y versions that `file` needs, in `readelf
# -V`'s .gnu.version_r.
function(newest_glibc_needed var file)
	set(section .gnu.version_r)
	execute_process(COMMAND "${zq_readelf}" -V --wide "${file}"
		OUTPUT_VARIABLE out COMMAND_ERROR_IS_FATAL ANY)
	string(FIND "${out}" "'${section}'" at)
	if(at EQUAL -1)
		message(FATAL_ERROR "${file} has no ${section}")
	endif()
	string(SUBSTRING "${out}" ${at} -1 out)
	string(REGEX REPLACE "\n\n.*" "" out "${out}")
	string(REGEX MATCHALL "Name: GLIBC_[0-9.]+" names "${out}")
	set(newest)
	foreach(name IN LISTS names)
		string(REPLACE "Name: GLIBC_" "" version "${name}")
		if(NOT newest OR version VERSION_GREATER newest)
			set(newest ${version})
		endif()
	endforeach()
	if(NOT newest)
		message(FATAL_ERROR "${file}: no GLIBC_ version in ${section}")
	endif()
	set(${var} ${newest} PARENT_SCOPE)
endfunction()

# The DEB's dependency on the C library that the programs load, as
# Debian names its package (libc.so.6: libc6).
function(check_libc_depends package)
	execute_process(COMMAND "${zq_dpkg_deb}" --field "${package}" Depends
		OUTPUT_VARIABLE depends OUTPUT_STRIP_TRAILING_WHITESPACE
		COMMAND_ERROR_IS_FATAL ANY)
	list(GET program_files 0 program)
	execute_process(COMMAND "${zq_readelf}" -d --wide "${program}"
		OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
	if(NOT dynamic MATCHES "\\(NEEDED\\)[^\n]*\\[(libc\\.so\\.[0-9.]+)\\]")
		message(FATAL_ERROR "${program} loads no libc.so")
	endif()
	set(soname "${CMAKE_MATCH_1}")
	string(REPLACE ".so." "" libc_package "${soname}")
	set(needed 0)
	foreach(program IN LISTS program_files)
		newest_glibc_needed(version "${program}")
		if(version VERSION_GREATER needed)
			set(needed ${version})
		endif()
	endforeach()
	execute_process(COMMAND ${glibc_compiler} -print-file-name=${soname}
		OUTPUT_VARIABLE libc OUTPUT_STRIP_TRAILING_WHITESPACE
		COMMAND_ERROR_IS_FATAL ANY)
	if(NOT IS_ABSOLUTE "${libc}")
		message(FATAL_ERROR "the compiler links no ${soname}")
	endif()
	# No newer than the C library that the build linked: the version of
	# the package that holds it (Debian's shlibs name that, not the
	# library's newest symbol version).
	get_filename_component(libc "${libc}" REALPATH)
	if(NOT zq_dpkg_query)
		message(FATAL_ERROR "dpkg-query not found: it names the package that holds ${libc}")
	endif()
	# Debian 12's packages list their files before the merge of /usr.
	string(REGEX REPLACE "^/usr(/lib)" "\\1" unmerged "${libc}")
	foreach(path IN ITEMS "${libc}" "${unmerged}")
		execute_process(COMMAND "${zq_dpkg_query}" -S "${path}"
			OUTPUT_VARIABLE owner OUTPUT_STRIP_TRAILING_WHITESPACE
			RESULT_VARIABLE status ERROR_QUIET)
		if(status EQUAL 0)
			break()
		endif()
	endforeach()
	if(NOT status EQUAL 0)
		message(FATAL_ERROR "no package holds ${libc}")
	endif()
	string(REGEX REPLACE ":.*" "" owner "${owner}")
	execute_process(COMMAND "${zq_dpkg_query}" -W -f=\${Version} "${owner}"
		OUTPUT_VARIABLE has COMMAND_ERROR_IS_FATAL ANY)
	if(NOT has MATCHES "^([0-9]+:)?([0-9]+\\.[0-9]+)")
		message(FATAL_ERROR "${owner}, which holds ${libc}, has no version: [${has}]")
	endif()
	set(has "${CMAKE_MATCH_2}")
	string(REPLACE "." "\\." name "${libc_package}")
	string(REGEX MATCH "(^|, )${name} \\(>= ([0-9.]+)[^)]*\\)(,|$)" relation "${depends}")
	set(version "${CMAKE_MATCH_2}")
	if(NOT relation OR version VERSION_LESS needed OR version VERSION_GREATER has)
		message(FATAL_ERROR "${package}: Depends: ${depends}: not ${libc_package} "
			"(>= a version from ${needed}, which the programs need, to ${has}, "
			"of ${owner}, which holds ${libc})")
	endif()
endfunction()

# The ELF programs in `package`, whose tar is read with the options that
# follow, are stripped as dh_strip strips: no symbol table, no debug
# information, and none of the compiler's .comment (PACKAGING.md).
function(check_stripped package)
	if(NOT zq_readelf)
		return()
	endif()
	set(into "${SCRATCH}/contents/${package}")
	file(MAKE_DIRECTORY "${into}")
	execute_process(COMMAND "${zq_tar}" -x -C "${into}" ${ARGN} COMMAND_ERROR_IS_FATAL ANY)
	file(GLOB_RECURSE programs "${into}/*/${full_bindir_relative}/*")
	if(NOT programs)
		message(FATAL_ERROR "${package}: no program found under ${full_bindir_relative}")
	endif()
	foreach(program IN LISTS programs)
		# WebAssembly's modules have no such sections to strip.
		file(READ "${program}" magic LIMIT 4 HEX)
		if(NOT magic STREQUAL "7f454c46")
			continue()
		endif()
		execute_process(COMMAND "${zq_readelf}" -S --wide "${program}"
			OUTPUT_VARIABLE sections COMMAND_ERROR_IS_FATAL ANY)
		if(NOT sections MATCHES "\\.text")
			message(FATAL_ERROR "${package}: readelf shows no sections of ${program}")
		endif()
		if(sections MATCHES " (\\.symtab|\\.comment|\\.debug_[a-z]+) ")
			message(FATAL_ERROR "${package}: ${program} keeps ${CMAKE_MATCH_1}: not stripped")
		endif()
	endforeach()
endfunction()

# A DEB whose programs load no library, static ones, depends on no
# package, as the programs themselves say.
function(check_static_depends package)
	foreach(program IN LISTS program_files)
		execute_process(COMMAND "${zq_readelf}" -d --wide "${program}"
			OUTPUT_VARIABLE dynamic COMMAND_ERROR_IS_FATAL ANY)
		if(dynamic MATCHES "\\(NEEDED\\)")
			return()
		endif()
	endforeach()
	execute_process(COMMAND "${zq_dpkg_deb}" --field "${package}" Depends
		OUTPUT_VARIABLE depends OUTPUT_STRIP_TRAILING_WHITESPACE
		COMMAND_ERROR_IS_FATAL ANY)
	if(NOT depends STREQUAL "")
		message(FATAL_ERROR "${package}: Depends: ${depends}, though its "
			"programs load no library")
	endif()
endfunction()

# A DEB's copyright file is in Debian's machine-readable format, whose one
# version is 1.0 (DEP-5), read as DEP-5 defines it: paragraphs apart by
# blank lines, of fields whose continuation lines begin with a space and
# whose blank lines are " .".  Its header names the format and the
# package; one Files paragraph covers every file ("*"), with the holder
# of LICENSE and the licence's short name, ISC; a License paragraph of
# that name holds the terms of LICENSE as they stand.
function(check_copyright name files)
	execute_process(COMMAND "${zq_tar}" -xOf "${files}" "./usr/${full_docdir_relative}/copyright"
		OUTPUT_VARIABLE copyright COMMAND_ERROR_IS_FATAL ANY)
	set(faults)
	if(copyright MATCHES ";")
		message(FATAL_ERROR "${name}: the copyright file holds a semicolon, "
			"which this reader cannot split:\n${copyright}")
	endif()
	string(REGEX REPLACE "\n$" "" text "${copyright}")
	string(REPLACE "\n" ";" lines "${text}")
	# Each paragraph as P<n>_FIELD values, and P<n>_fields in order.
	set(p 0)
	set(field "")
	set(P0_fields)
	foreach(line IN LISTS lines)
		if(line STREQUAL "")
			if(NOT field STREQUAL "")
				math(EXPR p "${p} + 1")
				set(P${p}_fields)
			endif()
			set(field "")
		elseif(line MATCHES "^[ \t]+$")
			list(APPEND faults "a line of spaces alone in field ${field}: a blank line in a value is \" .\"")
		elseif(line MATCHES "^[ \t](.*)$")
			if(field STREQUAL "")
				list(APPEND faults "a continuation line with no field: [${line}]")
			elseif(CMAKE_MATCH_1 STREQUAL ".")
				string(APPEND P${p}_${field} "\n")
			else()
				string(APPEND P${p}_${field} "\n${CMAKE_MATCH_1}")
			endif()
		elseif(line MATCHES "^([!-9;-~]+):[ \t]*(.*)$")
			set(field "${CMAKE_MATCH_1}")
			if(field IN_LIST P${p}_fields)
				list(APPEND faults "paragraph ${p} gives ${field} twice")
			endif()
			list(APPEND P${p}_fields "${field}")
			set(P${p}_${field} "${CMAKE_MATCH_2}")
		else()
			list(APPEND faults "not a field: [${line}]")
		endif()
	endforeach()
	if(field STREQUAL "")
		math(EXPR p "${p} - 1")
	endif()
	set(known_header Format Upstream-Name Upstream-Contact Source Disclaimer Comment License Copyright)
	set(known_files Files Copyright License Comment)
	set(known_licence License Comment)
	set(format "https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/")
	if(NOT P0_Format STREQUAL format)
		list(APPEND faults "its header's Format is [${P0_Format}], not ${format}")
	endif()
	if(NOT P0_Upstream-Name STREQUAL "zq")
		list(APPEND faults "its header's Upstream-Name is [${P0_Upstream-Name}], not zq")
	endif()
	file(READ "${zq_source_dir}/LICENSE" licence)
	if(NOT licence MATCHES "\nCopyright \\(c\\) ([^\n]+)\n\n(.*[^\n])\n*$")
		message(FATAL_ERROR "LICENSE: no copyright line followed by the terms")
	endif()
	set(holder "${CMAKE_MATCH_1}")
	set(terms "${CMAKE_MATCH_2}")
	set(covered OFF)
	set(texts 0)
	foreach(i RANGE ${p})
		set(known known_licence)
		if(i EQUAL 0)
			set(known known_header)
		elseif(DEFINED P${i}_Files)
			set(known known_files)
		endif()
		set(unknown ${P${i}_fields})
		list(REMOVE_ITEM unknown ${${known}})
		if(unknown)
			list(APPEND faults "paragraph ${i} has fields that DEP-5 does not give it: ${unknown}")
		endif()
		if(i EQUAL 0)
			continue()
		endif()
		if(DEFINED P${i}_Files)
			if(P${i}_Files STREQUAL "*")
				set(covered ON)
			endif()
			if(NOT P${i}_Copyright STREQUAL holder)
				list(APPEND faults "paragraph ${i}: Copyright [${P${i}_Copyright}], not LICENSE's [${holder}]")
			endif()
			if(NOT P${i}_License STREQUAL "ISC")
				list(APPEND faults "paragraph ${i}: License [${P${i}_License}], not ISC")
			endif()
		elseif(P${i}_License MATCHES "^ISC\n(.*)$")
			math(EXPR texts "${texts} + 1")
			if(NOT CMAKE_MATCH_1 STREQUAL terms)
				list(APPEND faults "paragraph ${i}: the terms are not LICENSE's:\n${CMAKE_MATCH_1}")
			endif()
		else()
			list(APPEND faults "paragraph ${i} is neither Files nor an ISC License with its terms")
		endif()
	endforeach()
	if(NOT covered)
		list(APPEND faults "no Files paragraph covers every file (Files: *)")
	endif()
	if(NOT texts EQUAL 1)
		list(APPEND faults "${texts} License paragraphs hold ISC's terms, not one")
	endif()
	if(faults)
		list(JOIN faults "\n  " faults)
		message(FATAL_ERROR "${name}: the copyright file is not DEP-5 1.0 with "
			"LICENSE's holder and terms:\n  ${faults}\nIt reads:\n${copyright}")
	endif()
endfunction()

# The names Debian and RPM give the declared machine: dpkg-architecture's
# for its triple, and the rpm column of its row in the tree's one table
# of Linux architectures, where the build's packaging reads its own
# machine from the toolchain's multiarch name or the host.
set(deb_arch)
set(rpm_arch)
if("DEB" IN_LIST zq_package_generators)
	if(NOT zq_dpkg_architecture)
		message(FATAL_ERROR "dpkg-architecture not found: the DEB's architecture "
			"cannot be checked")
	endif()
	execute_process(COMMAND "${zq_dpkg_architecture}" -t "${zq_declared_target}"
			-qDEB_HOST_ARCH
		OUTPUT_VARIABLE deb_arch ERROR_VARIABLE error RESULT_VARIABLE status
		OUTPUT_STRIP_TRAILING_WHITESPACE)
	if(NOT status EQUAL 0 OR deb_arch STREQUAL "")
		message(FATAL_ERROR "dpkg-architecture knows no Debian architecture for "
			"${zq_declared_target}: ${error}")
	endif()
endif()
if("RPM" IN_LIST zq_package_generators)
	include(${zq_source_dir}/cmake/ZqArchitectures.cmake)
	zq_architecture(rpm_arch rpm triple "${zq_declared_target}")
	if(NOT rpm_arch)
		message(FATAL_ERROR "no RPM architecture known for ${zq_declared_target}: "
			"add its row to cmake/ZqArchitectures.cmake")
	endif()
elseif(zq_rpm AND zq_dpkg_architecture)
	# A row that names no rpm platform ("-", and so no RPM) is held to
	# rpm: it has none of the programs' word size by Debian's name for
	# the machine or for its processor, or by GNU's (x32's x86_64 and
	# amd64 are rpm's 64-bit platform).
	include(${zq_source_dir}/cmake/ZqArchitectures.cmake)
	zq_architecture(row_rpm rpm triple "${zq_declared_target}")
	if(row_rpm STREQUAL "-")
		file(READ "${zq_sign_marks}" class OFFSET 4 LIMIT 1 HEX)
		set(elf_bits 32)
		if(class STREQUAL "02")
			set(elf_bits 64)
		endif()
		foreach(field IN ITEMS debian arch_cpu cpu)
			zq_architecture(platform ${field} triple "${zq_declared_target}")
			execute_process(COMMAND "${zq_rpm}" "--target=${platform}-linux" --eval "%{?__isa_bits}"
				OUTPUT_VARIABLE rpm_bits OUTPUT_STRIP_TRAILING_WHITESPACE
				COMMAND_ERROR_IS_FATAL ANY)
			if(rpm_bits STREQUAL elf_bits)
				message(FATAL_ERROR "cmake/ZqArchitectures.cmake names no rpm platform "
					"for ${zq_declared_target}, but rpm has ${platform}, ${rpm_bits}-bit "
					"as the programs are: name it in the row's rpm column")
			endif()
			message(STATUS "rpm's platform ${platform}: [${rpm_bits}] bits, "
				"the programs ${elf_bits}")
		endforeach()
	endif()
endif()

# Installed-Size as dpkg-gencontrol counts the package's tree: each
# regular file's size in KiB, rounded up, and 1 for any other entry, the
# top folder too.
function(check_installed_size package name)
	execute_process(COMMAND "${zq_dpkg_deb}" --fsys-tarfile "${package}"
		COMMAND "${zq_tar}" -tv
		OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
	execute_process(COMMAND "${zq_dpkg_deb}" --field "${package}" Installed-Size
		OUTPUT_VARIABLE field OUTPUT_STRIP_TRAILING_WHITESPACE
		COMMAND_ERROR_IS_FATAL ANY)
	zq_lines(lines "${listing}")
	if(NOT lines)
		message(FATAL_ERROR "${name}: tar lists nothing in it")
	endif()
	set(size 0)
	foreach(line IN LISTS lines)
		if(NOT line MATCHES "^(.)[^ ]* +[^ ]+ +([0-9]+) ")
			message(FATAL_ERROR "${name}: cannot read: ${line}")
		endif()
		if(CMAKE_MATCH_1 STREQUAL "-")
			math(EXPR size "${size} + (${CMAKE_MATCH_2} + 1023) / 1024")
		else()
			math(EXPR size "${size} + 1")
		endif()
	endforeach()
	if(NOT field STREQUAL size)
		message(FATAL_ERROR "${name}: Installed-Size is ${field}, "
			"not the ${size} KiB of its files")
	endif()
endfunction()

# cpack installs through the build's install script, which records what it
# installed in the build folder, over the user's own record: it runs a copy
# that records it here instead.  Told that the build is Ninja's, which has
# no preinstall target, cpack builds nothing first, where it would build
# that target in the copy's folder; the build is made already.
function(projects_through var installer)
	include("${zq_binary_dir}/CPackConfig.cmake")
	list(LENGTH CPACK_INSTALL_CMAKE_PROJECTS words)
	list(GET CPACK_INSTALL_CMAKE_PROJECTS 0 dir)
	if(NOT words EQUAL 4 OR NOT dir STREQUAL zq_binary_dir)
		message(FATAL_ERROR "CPackConfig.cmake installs ${CPACK_INSTALL_CMAKE_PROJECTS}, "
			"not the build ${zq_binary_dir} alone")
	endif()
	list(REMOVE_AT CPACK_INSTALL_CMAKE_PROJECTS 0)
	list(PREPEND CPACK_INSTALL_CMAKE_PROJECTS "${installer}")
	set(${var} "${CPACK_INSTALL_CMAKE_PROJECTS}" PARENT_SCOPE)
endfunction()

file(REMOVE_RECURSE "${SCRATCH}")
zq_manifest_state(users_manifest "${zq_binary_dir}")
set(installer "${SCRATCH}/installer")
zq_install_script("${installer}" "${zq_binary_dir}")
projects_through(projects "${installer}")
foreach(generator IN LISTS zq_package_generators)
	# The RPM is made where rpmbuild can work and copied here.
	set(dir "${SCRATCH}")
	if(generator STREQUAL "RPM")
		zq_rpm_folder(dir "${SCRATCH}")
	endif()
	# Under UMASK: the modes must not follow it.
	execute_process(
		COMMAND sh -c "umask ${UMASK} && exec \"$@\"" sh
			"${zq_cpack_command}" --config "${zq_binary_dir}/CPackConfig.cmake"
			-G ${generator} -B "${dir}" -D "CPACK_PACKAGE_CONTACT=${contact}"
			-D "CPACK_INSTALL_CMAKE_PROJECTS=${projects}" -D CPACK_CMAKE_GENERATOR=Ninja
		RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE out)
	if(NOT dir STREQUAL SCRATCH)
		file(GLOB made "${dir}/*.rpm")
		if(made)
			file(COPY ${made} DESTINATION "${SCRATCH}")
		endif()
		file(REMOVE_RECURSE "${dir}")
	endif()
	if(NOT status EQUAL 0)
		message(FATAL_ERROR "cpack -G ${generator} failed:\n${out}")
	endif()
endforeach()

zq_manifest_kept("${zq_binary_dir}" "${users_manifest}" "cpack")

file(GLOB packages "${SCRATCH}/*.tar.gz" "${SCRATCH}/*.deb" "${SCRATCH}/*.rpm"
	"${SCRATCH}/*.zip")
list(LENGTH zq_package_generators wanted)
list(LENGTH packages made)
if(NOT made EQUAL wanted)
	message(FATAL_ERROR "made ${packages} for ${zq_package_generators}")
endif()
# tar's listing: mode, owner, size, date, time, name.
set(tar_listing "${zq_tar}" -tv --full-time --utc)
set(tar_form "s/^([^ ]+) +([^ ]+) +[0-9]+ ([0-9-]+) ([0-9:]+) (.*)$/\\1 \\2 \\3T\\4 \\5/")
foreach(package IN LISTS packages)
	get_filename_component(name "${package}" NAME)
	if(name MATCHES "^(.*)\\.tar\\.gz$")
		set(expected ${installed_files_relative})
		list(TRANSFORM expected PREPEND "${CMAKE_MATCH_1}/")
		execute_process(COMMAND ${tar_listing} -z -f "${package}"
			COMMAND sed -E "${tar_form}"
			OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
		check("${name}" "${listing}" "${day}" "${expected}" any)
		check_stripped("${name}" -z -f "${package}")
	elseif(name MATCHES "\\.deb$")
		distribution_form(expected "./usr/" ON "")
		set(files "${SCRATCH}/${name}.tar")
		execute_process(COMMAND "${zq_dpkg_deb}" --fsys-tarfile "${package}"
			OUTPUT_FILE "${files}" COMMAND_ERROR_IS_FATAL ANY)
		execute_process(COMMAND ${tar_listing} -f "${files}"
			COMMAND sed -E "${tar_form}"
			OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
		check("${name}" "${listing}" "${day}" "${expected}" any)
		check_stripped("${name}" -f "${files}")
		check_installed_size("${package}" "${name}")
		execute_process(COMMAND "${zq_dpkg_deb}" --field "${package}" Architecture
			OUTPUT_VARIABLE arch OUTPUT_STRIP_TRAILING_WHITESPACE
			COMMAND_ERROR_IS_FATAL ANY)
		if(NOT arch STREQUAL deb_arch OR NOT name MATCHES "_${deb_arch}\\.deb$")
			message(FATAL_ERROR "${name}: architecture ${arch}, not ${deb_arch} "
				"for ${zq_declared_target}")
		endif()
		execute_process(COMMAND "${zq_dpkg_deb}" --field "${package}" Maintainer
			OUTPUT_VARIABLE maintainer OUTPUT_STRIP_TRAILING_WHITESPACE
			COMMAND_ERROR_IS_FATAL ANY)
		if(NOT maintainer STREQUAL contact)
			message(FATAL_ERROR "${name}: maintainer ${maintainer}, not ${contact}")
		endif()
		# The synopsis, then the description indented, "." for a blank line.
		execute_process(COMMAND "${zq_dpkg_deb}" --field "${package}" Description
			OUTPUT_VARIABLE description OUTPUT_STRIP_TRAILING_WHITESPACE
			COMMAND_ERROR_IS_FATAL ANY)
		string(REGEX REPLACE "\n[ \t]\\.?" "\n" description "${description}")
		string(FIND "${description}" "\n" at)
		string(SUBSTRING "${description}" 0 ${at} summaries_deb)
		math(EXPR at "${at} + 1")
		string(SUBSTRING "${description}" ${at} -1 descriptions_deb)
		if(zq_shlibdeps AND glibc_compiler)
			check_libc_depends("${package}")
		endif()
		check_static_depends("${package}")
		check_copyright("${name}" "${files}")
	elseif(name MATCHES "\\.rpm$")
		# What rpm -qlvp shows, with each time as a number.  Licences go
		# where rpm's own %license puts them.
		execute_process(COMMAND "${zq_rpm}" --eval "%{_defaultlicensedir}"
			OUTPUT_VARIABLE licences OUTPUT_STRIP_TRAILING_WHITESPACE
			COMMAND_ERROR_IS_FATAL ANY)
		execute_process(COMMAND "${zq_rpm}" -qp --queryformat "%{NAME}" "${package}"
			OUTPUT_VARIABLE rpm_name COMMAND_ERROR_IS_FATAL ANY)
		cmake_path(RELATIVE_PATH licences BASE_DIRECTORY /usr)
		string(APPEND licences "/${rpm_name}")
		distribution_form(expected "/usr/" OFF "${licences}")
		execute_process(COMMAND "${zq_rpm}" -qp --queryformat
				"[%{FILEMODES:perms} %{FILEUSERNAME}/%{FILEGROUPNAME} %{FILEMTIMES} %{FILENAMES}\n]"
				"${package}"
			OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
		check("${name}" "${listing}" "${epoch}" "${expected}"
			"/usr/${full_docdir_relative};/usr/${full_datadir_relative};/usr/${licences}")
		execute_process(COMMAND "${zq_rpm}" -qp --queryformat
				"[%{FILEFLAGS:fflags} %{FILENAMES}\n]" "${package}"
			OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
		check_marks("${name}" "${listing}" "/usr/${licences}/LICENSE")
		# Relocations, the packager and the latest changelog entry's
		# author.
		execute_process(COMMAND "${zq_rpm}" -qp --queryformat
				"%{PREFIXES}\n%{PACKAGER}\n%{CHANGELOGNAME}" "${package}"
			OUTPUT_VARIABLE fields COMMAND_ERROR_IS_FATAL ANY)
		string(REPLACE "\n" ";" fields "${fields}")
		list(GET fields 0 prefixes)
		list(GET fields 1 packager)
		list(GET fields 2 author)
		if(NOT prefixes STREQUAL "(none)")
			message(FATAL_ERROR "${name}: relocatable, from ${prefixes}")
		endif()
		string(FIND "${author}" "${contact} - " at)
		if(NOT packager STREQUAL contact OR NOT at EQUAL 0)
			message(FATAL_ERROR "${name}: packager ${packager}, changelog by "
				"${author}, not ${contact}")
		endif()
		execute_process(COMMAND "${zq_rpm}" -qp --queryformat "%{SUMMARY}" "${package}"
			OUTPUT_VARIABLE summaries_rpm COMMAND_ERROR_IS_FATAL ANY)
		execute_process(COMMAND "${zq_rpm}" -qp --queryformat "%{DESCRIPTION}" "${package}"
			OUTPUT_VARIABLE descriptions_rpm COMMAND_ERROR_IS_FATAL ANY)
		execute_process(COMMAND "${zq_rpm}" -qp --queryformat "%{ARCH}" "${package}"
			OUTPUT_VARIABLE arch COMMAND_ERROR_IS_FATAL ANY)
		if(NOT arch STREQUAL rpm_arch OR NOT name MATCHES "\\.${rpm_arch}\\.rpm$")
			message(FATAL_ERROR "${name}: architecture ${arch}, not ${rpm_arch} "
				"for ${zq_declared_target}")
		endif()
		# The name is the table's; rpm's own platform of that name says
		# its word size, which must be the program's own (its ELF class).
		# rpm has no platform for hppa, and says nothing there.
		execute_process(COMMAND "${zq_rpm}" "--target=${arch}-linux" --eval "%{?__isa_bits}"
			OUTPUT_VARIABLE rpm_bits OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
		file(READ "${zq_sign_marks}" class OFFSET 4 LIMIT 1 HEX)
		set(elf_bits 32)
		if(class STREQUAL "02")
			set(elf_bits 64)
		endif()
		if(rpm_bits STREQUAL "" AND NOT arch STREQUAL "hppa")
			message(FATAL_ERROR "${name}: rpm has no platform ${arch}")
		elseif(NOT rpm_bits STREQUAL "" AND NOT rpm_bits EQUAL elf_bits)
			message(FATAL_ERROR "${name}: rpm's platform ${arch} is ${rpm_bits}-bit, "
				"where the programs are ${elf_bits}-bit (ELF class ${class})")
		endif()
	else()
		string(REGEX REPLACE "\\.zip$" "" top "${name}")
		set(expected ${installed_files_relative})
		list(TRANSFORM expected PREPEND "${top}/")
		# zipinfo -T: yyyymmdd.hhmmss, in local time; a ZIP names no owner.
		execute_process(COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC
				"${zq_zipinfo}" -T -s "${package}"
			COMMAND sed -nE "s/^([-d][^ ]*) .* ([0-9]{4})([0-9]{2})([0-9]{2})\\.([0-9]{2})([0-9]{2})([0-9]{2}) (.*)$/\\1 - \\2-\\3-\\4T\\5:\\6:\\7 \\8/p"
			OUTPUT_VARIABLE listing COMMAND_ERROR_IS_FATAL ANY)
		check("${name}" "${listing}" "${day}" "${expected}" any)
		# Nor does an extra field say who made it or when: the packer's
		# uid and gid, or Unix times beside the entry's own.
		execute_process(COMMAND "${zq_zipinfo}" -v "${package}"
			OUTPUT_VARIABLE verbose COMMAND_ERROR_IS_FATAL ANY)
		string(REGEX MATCHALL "length of extra field: +[0-9]+ bytes" fields "${verbose}")
		list(FILTER fields EXCLUDE REGEX " 0 bytes$")
		if(NOT verbose MATCHES "length of extra field: +0 bytes" OR fields)
			message(FATAL_ERROR "${name}: an entry has extra fields (zip without -X?):\n${verbose}")
		endif()
		# Its programs bear the link time that the build's own bear, which
		# the suite holds to none: the strip that packing does would
		# stamp them with the clock.
		set(into "${SCRATCH}/contents/${name}")
		file(MAKE_DIRECTORY "${into}")
		execute_process(COMMAND "${CMAKE_COMMAND}" -E tar xf "${package}"
			WORKING_DIRECTORY "${into}" COMMAND_ERROR_IS_FATAL ANY)
		foreach(program IN LISTS program_files)
			get_filename_component(exe "${program}" NAME)
			set(stamps)
			foreach(file IN ITEMS "${program}" "${into}/${top}/${full_bindir_relative}/${exe}")
				execute_process(COMMAND "${CMAKE_COMMAND}" -E env TZ=UTC "${zq_objdump}" -p "${file}"
					COMMAND grep "^Time/Date"
					OUTPUT_VARIABLE stamp OUTPUT_STRIP_TRAILING_WHITESPACE
					COMMAND_ERROR_IS_FATAL ANY)
				list(APPEND stamps "${stamp}")
			endforeach()
			list(GET stamps 0 built)
			list(GET stamps 1 packed)
			if(NOT packed STREQUAL built)
				message(FATAL_ERROR "${name}: ${exe} bears ${packed}, where the build's bears ${built}")
			endif()
		endforeach()
	endif()
endforeach()

# One summary and one description, whichever package shows them.
foreach(text IN ITEMS summaries descriptions)
	if(DEFINED ${text}_deb AND DEFINED ${text}_rpm
			AND NOT ${text}_deb STREQUAL ${text}_rpm)
		message(FATAL_ERROR "The DEB and the RPM have two ${text}:\n"
			"${${text}_deb}\n${${text}_rpm}")
	endif()
endforeach()
