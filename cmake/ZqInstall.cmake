# SPDX-License-Identifier: ISC
include_guard(GLOBAL)

include(GNUInstallDirs)

# A rebuild of a release dates its man pages from SOURCE_DATE_EPOCH, where
# that is set, so that the pages come out the same; else the page's own
# date stands.
set(zq_man_date)
if(DEFINED ENV{SOURCE_DATE_EPOCH})
	string(TIMESTAMP zq_man_date "%Y-%m-%d" UTC)
endif()

# Installs a program with its man page, but for a native Windows runtime,
# where no man reader is at hand.  A stripping install also drops the
# sections that Debian's dh_strip drops: the compiler's .comment and a bare
# .note (the build-id note stays).  binutils' strip stamps a PE image with
# the time, or SOURCE_DATE_EPOCH where that is set, so on Windows it is
# run once more with the stamp the link left (--no-insert-timestamp): 0.
function(zq_install_program target page)
	install(TARGETS ${target})
	if(CMAKE_STRIP)
		set(file "\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/$<TARGET_FILE_NAME:${target}>")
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

	get_filename_component(name "${page}" NAME)
	set(built "${CMAKE_CURRENT_BINARY_DIR}/${name}")
	set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS "${page}")
	file(READ "${page}" text)
	if(zq_man_date)
		string(REGEX REPLACE "(\n\\.TH [^ ]+ [^ ]+) [0-9]+-[0-9]+-[0-9]+"
			"\\1 ${zq_man_date}" text "${text}")
	endif()
	file(CONFIGURE OUTPUT "${built}" CONTENT "${text}" @ONLY)
	install(FILES "${built}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
