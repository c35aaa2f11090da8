# SPDX-License-Identifier: ISC
include_guard(GLOBAL)

include(GNUInstallDirs)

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

	# The page keeps its own date: it is the release's, and the same
	# under any SOURCE_DATE_EPOCH.
	install(FILES "${page}" DESTINATION ${CMAKE_INSTALL_MANDIR}/man1)
endfunction()
