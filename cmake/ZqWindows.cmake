# SPDX-License-Identifier: ISC
# Native Windows C runtimes (MinGW-w64's msvcrt or UCRT: Debian's
# mingw-w64, MSYS2's MINGW64, UCRT64 and CLANG64) write through text mode,
# which turns each line feed into a carriage return and line feed.  There
# the programs get write() from wincompat/ instead.  What counts is what
# the compiler predefines, not CMAKE_SYSTEM_NAME: a MinGW compiler told
# the system is MSYS still links a native runtime, while MSYS2's MSYS gcc
# (__CYGWIN__) links msys-2.0.dll, whose write() is POSIX.
#
# Takes nothing; sets ZQ_NATIVE_WINDOWS, makes zq::windows, what the
# programs link on such a runtime (nothing elsewhere), and sets
# zq_windows_extra_dlls() for the hardening module to ask what a flag
# would make the programs import.
include_guard(GLOBAL)

include(CheckCXXSourceCompiles)
include(${CMAKE_CURRENT_LIST_DIR}/ZqFlagProbe.cmake)

# Quiet: a "Failed" on every other system's configure reads as a fault.
set(CMAKE_REQUIRED_QUIET ON)
check_cxx_source_compiles([[
#if !defined(_WIN32) || defined(__CYGWIN__)
#error not a native Windows C runtime
#endif
int main()
{
	return 0;
}
]] ZQ_NATIVE_WINDOWS)
unset(CMAKE_REQUIRED_QUIET)
if(ZQ_NATIVE_WINDOWS)
	message(STATUS "A native Windows C runtime: write() comes from wincompat/")
endif()

# Sets `var` to the DLLs other than KERNEL32.dll and the C runtime's that
# a program with a guarded frame imports, compiled with `compile` and
# linked with it and the programs' link options.
function(zq_windows_extra_dlls var compile)
	set(dir "${CMAKE_BINARY_DIR}/CMakeFiles/zq_windows_probe")
	get_target_property(link zq_windows INTERFACE_LINK_OPTIONS)
	if(NOT link)
		set(link)
	endif()
	try_compile(linked "${dir}/build" SOURCES "${zq_guarded_source}"
		COMPILE_DEFINITIONS ${compile} LINK_OPTIONS ${compile} ${link}
		COPY_FILE "${dir}/probe.exe")
	if(NOT linked)
		set(${var} "(the link failed)" PARENT_SCOPE)
		return()
	endif()
	execute_process(COMMAND "${CMAKE_OBJDUMP}" -p "${dir}/probe.exe"
		OUTPUT_VARIABLE out COMMAND_ERROR_IS_FATAL ANY)
	string(REGEX MATCHALL "DLL Name: [^\n]+" names "${out}")
	set(extra)
	foreach(name IN LISTS names)
		string(REPLACE "DLL Name: " "" name "${name}")
		string(TOLOWER "${name}" lower)
		if(NOT lower MATCHES "^(kernel32|msvcrt|ucrtbase|api-ms-win-crt-.*)\\.dll$")
			list(APPEND extra "${name}")
		endif()
	endforeach()
	set(${var} ${extra} PARENT_SCOPE)
endfunction()

# On a native runtime the C runtime stays a DLL, while -static links the
# compiler's own libraries (libgcc, winpthread) into the image.  The image
# is relocatable at a high-entropy address with data not executable, and
# carries no link time, so that its bytes depend on the sources alone.
# write() comes from wincompat/.
zq_options_target(windows)
if(ZQ_NATIVE_WINDOWS)
	zq_accepted_flags(zq_windows_link LINK
		-static
		LINKER:--dynamicbase
		LINKER:--high-entropy-va
		LINKER:--nxcompat
		LINKER:--no-insert-timestamp)
	target_link_options(zq_windows INTERFACE ${zq_windows_link})
	target_link_libraries(zq_windows INTERFACE zq_wincompat)
	if(NOT CMAKE_OBJDUMP)
		message(FATAL_ERROR "objdump is needed to check what the programs import")
	endif()
endif()
