# SPDX-License-Identifier: ISC
# Builds the source release as an RPM distribution takes it: the release
# that DIST makes, given as it is to rpmbuild -ta, which finds zq.spec in
# it, with no rpm database (--nodeps) in a folder of its own; zq.spec
# runs the suite in %check.  The recipe's RPM
# must hold CPack's files (the RPM in CPACK_PACKAGES) with the same marks,
# modes and owners, rpm's own build-id links aside, and have its name,
# version, release, licence, summary, description and changelog; both
# must name the source RPM that was made.  Where rpm makes debug packages,
# the sources must be in one of their own, and the program that it built
# names its sources by their full paths.  Built again under openSUSE's
# docdir, it must hold the same files but for that.  The RPM and the
# source RPM are left in SCRATCH for rpmlint.  The release is made under
# UMASK, and the source RPM's files must be 0644.  Takes SCRATCH,
# CPACK_PACKAGES and UMASK.
cmake_minimum_required(VERSION 3.20)
include(${CMAKE_CURRENT_LIST_DIR}/rpm_folder.cmake)
include(${CMAKE_CURRENT_LIST_DIR}/lines.cmake)
# This build's release and tools, before the recipe's build's own
# description is read, below.
include(${CMAKE_CURRENT_LIST_DIR}/description.cmake)
set(dist_command ${zq_dist_command})
set(dist_script "${zq_dist_script}")
set(name "${zq_dist_name}")
set(rpmbuild "${zq_rpmbuild}")
set(rpm "${zq_rpm}")
set(readelf "${zq_readelf}")

file(REMOVE_RECURSE "${SCRATCH}")
file(MAKE_DIRECTORY "${SCRATCH}")
zq_rpm_folder(dir "${SCRATCH}/build")
file(MAKE_DIRECTORY "${dir}")
set(release "${dir}/${name}.tar.gz")
execute_process(COMMAND sh -c "umask ${UMASK} && exec \"$@\"" sh
		${dist_command} -DOUTPUT=${release} -P ${dist_script}
	OUTPUT_QUIET COMMAND_ERROR_IS_FATAL ANY)

# Debug sources in a package of their own, as Fedora has them.  Where rpm
# has no post-install steps for the machine, it is Debian's, which strips
# only debug information (find-debuginfo wants elfutils' eu-strip for the
# rest, Debian 12's makes no debug package) and, on Debian 12, runs
# brp-compress, a bash script, with sh, which leaves the pages as they are.
set(defines --define "_tmppath ${dir}"
	--define "_debugsource_packages 1")
execute_process(COMMAND "${rpm}" --eval "%{?__arch_install_post}"
	OUTPUT_VARIABLE arch_post OUTPUT_STRIP_TRAILING_WHITESPACE
	COMMAND_ERROR_IS_FATAL ANY)
if(arch_post STREQUAL "")
	list(APPEND defines --define "__arch_install_post bash %{_rpmconfigdir}/brp-compress %{_prefix} && %{__strip} %{buildroot}%{_bindir}/*")
endif()
# As many jobs as the build was given; no git above the release's folder.
set(env GIT_CEILING_DIRECTORIES=${dir})
if(NOT "$ENV{CMAKE_BUILD_PARALLEL_LEVEL}" STREQUAL "")
	list(APPEND env RPM_BUILD_NCPUS=$ENV{CMAKE_BUILD_PARALLEL_LEVEL})
endif()
# rpmbuild -ta on the release, in folder `top`, with the options that
# follow.  Under umask 022, as rpm runs its own build steps
# (%___build_pre): it writes the zq.spec that it takes from the release
# with the mode that the caller's umask leaves, and packs it so.
set(rpmbuild_umask 022)
function(rpmbuild top)
	execute_process(
		COMMAND sh -c "umask ${rpmbuild_umask} && exec \"$@\"" sh
			"${CMAKE_COMMAND}" -E env ${env}
			"${rpmbuild}" -ta --nodeps ${defines} --define "_topdir ${top}" ${ARGN}
			"${release}"
		OUTPUT_FILE "${top}.log" ERROR_FILE "${top}.log"
		RESULT_VARIABLE status)
	if(NOT status EQUAL 0)
		file(READ "${top}.log" log)
		string(LENGTH "${log}" length)
		if(length GREATER 20000)
			math(EXPR from "${length} - 20000")
			string(SUBSTRING "${log}" ${from} -1 log)
		endif()
		message(FATAL_ERROR "rpmbuild -ta ${ARGN} ${release} failed (${top}.log):\n${log}")
	endif()
	# %check ran the suite, and every test of it passed: ctest's summary
	# says how many, which the caller holds to the build's own count.
	file(STRINGS "${top}.log" summaries REGEX "tests passed, [0-9]+ tests? failed out of")
	list(LENGTH summaries count)
	if(NOT count EQUAL 1 OR NOT summaries MATCHES "^100% tests passed, 0 tests failed out of ([1-9][0-9]*)$")
		message(FATAL_ERROR "rpmbuild -ta ${ARGN}: %check gave not one summary of a "
			"run where every test passed, but [${summaries}] (${top}.log)")
	endif()
	set(checked ${CMAKE_MATCH_1} PARENT_SCOPE)
endfunction()
rpmbuild("${dir}/top" --noclean)

# The distribution's debugedit finds the sources by the full paths that
# the debug information names, which the spec file's build keeps
# (ZQ_PREFIX_MAP=OFF): the program it built, before any strip, names the
# folder that rpmbuild built it in.
file(GLOB_RECURSE built "${dir}/top/BUILD/*/sign_marks")
list(FILTER built INCLUDE REGEX "/sign_marks/sign_marks$")
if(NOT built)
	message(FATAL_ERROR "no sign_marks built under ${dir}/top/BUILD")
endif()
list(GET built 0 built)
# All of readelf's output is read: a reader that stops at the first line
# would end readelf with SIGPIPE.
execute_process(COMMAND "${readelf}" --debug-dump=info --wide "${built}"
	OUTPUT_VARIABLE info COMMAND_ERROR_IS_FATAL ANY)
string(REGEX MATCH "DW_AT_comp_dir[^\n]*" comp_dir "${info}")
string(FIND "${comp_dir}" "${dir}/top/BUILD/" at)
if(at EQUAL -1)
	message(FATAL_ERROR "${built} names its build folder as [${comp_dir}], not by "
		"its full path under ${dir}/top/BUILD: debugedit could not find its sources")
endif()

# The tools without which the recipe's %check runs fewer tests, saying
# so where it is configured: each one that its build found, as its
# description says, the spec file requires by its path, and it requires
# by path no other.  --nodeps cannot show a requirement missing.
# rpm 4.20 builds a level deeper than 4.18; the tests' scratch builds
# are deeper still.
file(GLOB_RECURSE found "${dir}/top/BUILD/build-description")
list(FILTER found INCLUDE REGEX "/tests/build-description$")
set(described)
foreach(file IN LISTS found)
	string(LENGTH "${file}" length)
	string(LENGTH "${described}" shortest)
	if(NOT described OR length LESS shortest)
		set(described "${file}")
	endif()
endforeach()
if(NOT described)
	message(FATAL_ERROR "the recipe's build left no description under ${dir}/top/BUILD")
endif()
set(DESCRIPTION "${described}")
include(${CMAKE_CURRENT_LIST_DIR}/description.cmake)
# %check ran every test that the recipe's build registered.
get_filename_component(ctest "${CMAKE_COMMAND}" DIRECTORY)
execute_process(COMMAND "${ctest}/ctest" --test-dir "${zq_binary_dir}" -N
	OUTPUT_VARIABLE listed COMMAND_ERROR_IS_FATAL ANY)
if(NOT listed MATCHES "\nTotal Tests: ([0-9]+)" OR NOT CMAKE_MATCH_1 EQUAL checked)
	message(FATAL_ERROR "%check ran ${checked} tests, where the recipe's build "
		"in ${zq_binary_dir} registers: ${listed}")
endif()
set(used)
foreach(tool IN ITEMS strace groff)
	if(NOT DEFINED zq_${tool} OR zq_${tool} STREQUAL "")
		message(FATAL_ERROR "the recipe's build found no ${tool}: rpmbuild ran "
			"on a machine without it, and cannot show that zq.spec requires it")
	endif()
	list(APPEND used "${zq_${tool}}")
endforeach()
set(recipe "${zq_source_dir}/zq.spec")
file(STRINGS "${recipe}" required REGEX "^BuildRequires:[ \t]*/")
list(TRANSFORM required REPLACE "^BuildRequires:[ \t]*([^ \t]+).*$" "\\1")
list(SORT used)
list(SORT required)
if(NOT used STREQUAL required)
	message(FATAL_ERROR "zq.spec requires by path [${required}], where its "
		"%check runs tests with [${used}]")
endif()
file(REMOVE_RECURSE "${dir}/top/BUILD")

file(GLOB srpms "${dir}/top/SRPMS/*.rpm")
file(GLOB_RECURSE rpms "${dir}/top/RPMS/${name}-*.rpm")
file(GLOB_RECURSE debug "${dir}/top/RPMS/*-debuginfo-*.rpm")
file(GLOB_RECURSE sources "${dir}/top/RPMS/*-debugsource-*.rpm")
file(GLOB cpack_rpms "${CPACK_PACKAGES}/*.rpm")
set(sets srpms rpms cpack_rpms)
if(debug)
	list(APPEND sets sources)
endif()
foreach(set IN LISTS sets)
	list(LENGTH ${set} count)
	if(NOT count EQUAL 1)
		message(FATAL_ERROR "not one package but ${count}: ${${set}}")
	endif()
endforeach()
file(COPY ${rpms} ${srpms} DESTINATION "${SCRATCH}")
get_filename_component(srpm "${srpms}" NAME)
execute_process(COMMAND "${rpm}" -qp --queryformat "[%{FILEMODES:octal} %{FILENAMES}\\n]" ${srpms}
	OUTPUT_VARIABLE modes COMMAND_ERROR_IS_FATAL ANY)
zq_lines(strange "${modes}")
list(FILTER strange EXCLUDE REGEX "^100644 ")
if(strange)
	message(FATAL_ERROR "${srpm} holds files at other modes than 0644 (the "
		"release made under umask ${UMASK}, rpmbuild run under umask "
		"${rpmbuild_umask}):\n${modes}")
endif()

# What each RPM holds and says, in rpm's words; rpm's build-id links are
# marked as its artifacts.
foreach(package IN ITEMS rpms cpack_rpms)
	execute_process(COMMAND "${rpm}" -qp --queryformat
			"[%{FILEFLAGS:fflags} %{FILEMODES:perms} %{FILEUSERNAME}/%{FILEGROUPNAME} %{FILENAMES}\\n]"
			${${package}}
		COMMAND grep -v "^[^ ]*a[^ ]* "
		OUTPUT_VARIABLE files COMMAND_ERROR_IS_FATAL ANY)
	execute_process(COMMAND "${rpm}" -qp --queryformat
			"%{NAME}-%{VERSION}-%{RELEASE} %{LICENSE} %{SOURCERPM}\\n%{SUMMARY}\\n%{DESCRIPTION}\\n[%{CHANGELOGTIME} %{CHANGELOGTEXT}\\n]"
			${${package}}
		OUTPUT_VARIABLE tags COMMAND_ERROR_IS_FATAL ANY)
	set(${package}_says "${files}${tags}")
	if(NOT tags MATCHES "^[^\n]* ${srpm}\n")
		message(FATAL_ERROR "${${package}} does not name ${srpm}, the source RPM made")
	endif()
endforeach()
if(NOT rpms_says STREQUAL cpack_rpms_says)
	message(FATAL_ERROR "The recipe's RPM holds and says:\n${rpms_says}\n"
		"CPack's:\n${cpack_rpms_says}")
endif()
# openSUSE keeps the docs in a folder of its own: the RPM's docs go there,
# all else as before.  Its %check runs too: the suite's packages, made
# under that docdir, must own none of openSUSE's folders.
set(suse_docs /usr/share/doc/packages)
rpmbuild("${dir}/suse" --define "_defaultdocdir ${suse_docs}")
file(GLOB_RECURSE suse "${dir}/suse/RPMS/${name}-*.rpm")
foreach(package IN ITEMS rpms suse)
	execute_process(COMMAND "${rpm}" -qpl ${${package}}
		COMMAND grep -v "^/usr/lib/.build-id"
		OUTPUT_VARIABLE ${package}_files COMMAND_ERROR_IS_FATAL ANY)
endforeach()
execute_process(COMMAND "${rpm}" --eval "%{_defaultdocdir}"
	OUTPUT_VARIABLE docs OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
string(REPLACE "${suse_docs}/" "${docs}/" moved "${suse_files}")
if(NOT moved STREQUAL rpms_files OR NOT suse_files MATCHES "${suse_docs}/")
	message(FATAL_ERROR "Under openSUSE's docdir the RPM holds:\n${suse_files}\nnot:\n${rpms_files}")
endif()

if(NOT dir STREQUAL "${SCRATCH}/build")
	file(REMOVE_RECURSE "${dir}")
endif()
