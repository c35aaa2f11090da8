# SPDX-License-Identifier: ISC
# rpmbuild takes the folder it works in into its macros and its shell
# scripts, where a space, a tab or a % breaks it, and CPack refuses a
# space.  Sets `var` to `folder` where its path is plain characters, else
# to a new private temporary folder, under TMPDIR where that is plain.
function(zq_rpm_folder var folder)
	set(plain "^[-+./0-9A-Z_a-z]*$")
	if(folder MATCHES "${plain}")
		set(${var} "${folder}" PARENT_SCOPE)
		return()
	endif()
	set(tmp "$ENV{TMPDIR}")
	if(tmp STREQUAL "" OR NOT tmp MATCHES "${plain}")
		set(tmp /tmp)
	endif()
	execute_process(COMMAND mktemp -d "${tmp}/zq-rpm.XXXXXXXX"
		OUTPUT_VARIABLE dir OUTPUT_STRIP_TRAILING_WHITESPACE
		COMMAND_ERROR_IS_FATAL ANY)
	set(${var} "${dir}" PARENT_SCOPE)
endfunction()
