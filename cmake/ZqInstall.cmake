# SPDX-License-Identifier: ISC
# Installing the programs, their man pages and other files.  Takes
# GNUInstallDirs' dirs; sets zq_bindir, zq_mandir, zq_docdir and zq_datadir,
# zq_install_program() and zq_install_files(), and the global property
# ZQ_INSTALLED_FILES.
include_guard(GLOBAL)

include(GNUInstallDirs)
# Directories as Debian makes them, whatever the umask of the install.
# CMake hands this mode to mkdir(2), which takes the umask off it, and
# never sets it after, so zq_install_dir() makes the folders itself.
set(CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
	OWNER_READ OWNER_WRITE OWNER_EXECUTE
	GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

# Every file that an install puts, as its full path, for the install
# test, the package checks and the reproducibility check.
set_property(GLOBAL PROPERTY ZQ_INSTALLED_FILES)

# Where each kind of file goes, as zq_bindir, zq_mandir, zq_docdir and
# zq_datadir:
# relative to the prefix wherever it lies under it, also where a
# distribution's helper gave an absolute CMAKE_INSTALL_<dir>, so that the
# packages and `cmake --install --prefix` move it with the prefix.
foreach(dir IN ITEMS BINDIR MANDIR DOCDIR DATADIR)
	string(TOLOWER "zq_${dir}" var)
	set(${var} "${CMAKE_INSTALL_FULL_${dir}}")
	cmake_path(IS_PREFIX CMAKE_INSTALL_PREFIX "${${var}}" NORMALIZE under)
	if(under)
		cmake_path(RELATIVE_PATH ${var} BASE_DIRECTORY "${CMAKE_INSTALL_PREFIX}")
	endif()
endforeach()

# Installs a program with its man page, but for a native Windows runtime,
# where no man reader is at hand.  A stripping install also drops the
# sections that Debian's dh_strip drops: the compiler's .comment and a bare
# .note (the build-id note stays).  binutils' strip stamps a PE image with
# the time, or SOURCE_DATE_EPOCH where that is set, so on Windows it is
# run once more with the stamp the link left (--no-insert-timestamp): 0.
function(zq_install_program target page)
	zq_install_dir(${zq_bindir})
	install(TARGETS ${target} RUNTIME DESTINATION ${zq_bindir})
	set_property(GLOBAL APPEND PROPERTY ZQ_INSTALLED_FILES
		"${CMAKE_INSTALL_FULL_BINDIR}/${target}${CMAKE_EXECUTABLE_SUFFIX}")
	if(CMAKE_STRIP)
		set(file "$<TARGET_FILE_NAME:${target}>")
		if(IS_ABSOLUTE "${zq_bindir}")
			set(file "\$ENV{DESTDIR}${zq_bindir}/${file}")
		else()
			set(file "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${zq_bindir}/${file}")
		endif()
		set(env)
		if(ZQ_NATIVE_WINDOWS)
			set(env "\"${CMAKE_COMMAND}\" -E env SOURCE_DATE_EPOCH=0")
		endif()
		install(CODE "
			if(CMAKE_INSTALL_DO_STRIP)
				execute_process(COMMAND ${env} \"${CMAKE_STRIP}\"
					--remove-section=.comment --remove-section=.note
					\"${file}\" COMMAND_ERROR_IS_FATAL ANY)
			endif()")
	endif()

	if(ZQ_NATIVE_WINDOWS)
		return()
	endif()

	# The page keeps its own date: it is the release's, and the same
	# under any SOURCE_DATE_EPOCH.
	zq_install_files(${zq_mandir}/man1 "${page}")
endfunction()

# Installs files into `destination`, under the prefix unless absolute.
function(zq_install_files destination)
	zq_install_dir(${destination})
	install(FILES ${ARGN} DESTINATION ${destination})
	set(full "${destination}")
	if(NOT IS_ABSOLUTE "${destination}")
		set(full "${CMAKE_INSTALL_PREFIX}/${destination}")
	endif()
	foreach(file IN LISTS ARGN)
		get_filename_component(name "${file}" NAME)
		set_property(GLOBAL APPEND PROPERTY ZQ_INSTALLED_FILES "${full}/${name}")
	endforeach()
endfunction()

# Makes, at install time, each folder of `destination` (under the prefix
# unless absolute, under DESTDIR) that is not there yet, at
# CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS whatever the umask; folders
# that are there keep their mode.  Windows has no umask.
function(zq_install_dir destination)
	if(NOT IS_ABSOLUTE "${destination}")
		set(destination "\${CMAKE_INSTALL_PREFIX}/${destination}")
	endif()
	install(CODE "
		set(dir \"\$ENV{DESTDIR}${destination}\")
		set(missing)
		while(CMAKE_HOST_UNIX AND NOT dir STREQUAL \"\" AND NOT IS_DIRECTORY \"\${dir}\")
			list(PREPEND missing \"\${dir}\")
			get_filename_component(dir \"\${dir}\" DIRECTORY)
		endwhile()
		foreach(dir IN LISTS missing)
			file(MAKE_DIRECTORY \"\${dir}\")
			file(CHMOD \"\${dir}\" PERMISSIONS \${CMAKE_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS})
		endforeach()")
endfunction()
