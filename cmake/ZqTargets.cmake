# SPDX-License-Identifier: ISC
# The options of the project's targets, from the modules that chose them:
# ZqCompileOptions, ZqHardening, ZqLinkMode and ZqWindows.  Sets
# zq_hardening_options(), zq_target_options() and zq_program_options(),
# and for WASI CMAKE_EXECUTABLE_SUFFIX.
include_guard(GLOBAL)

# WASI modules are named .wasm.  CMake 3.31 has a WASI platform of its
# own, which leaves the suffix empty and is taken before the project's:
# set here, after every Platform file, it names the targets, the install
# list and the build description alike.
if(CMAKE_SYSTEM_NAME STREQUAL "WASI")
	set(CMAKE_EXECUTABLE_SUFFIX .wasm)
endif()

# Hardening for any target of the build, third-party ones included, linked
# position-independent where the programs are.
function(zq_hardening_options target)
	if(zq_pie)
		set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE ON)
	endif()
	target_compile_options(${target} PRIVATE ${zq_hardening_compile})
	target_link_options(${target} PRIVATE ${zq_hardening_link})
endfunction()

# Options for every target of the project: language level, warnings,
# sanitizers, hardening and file names in debug information.
function(zq_target_options target)
	set_target_properties(${target} PROPERTIES
		CXX_STANDARD 17 CXX_STANDARD_REQUIRED ON CXX_EXTENSIONS OFF)
	target_compile_options(${target} PRIVATE ${zq_warnings} ${zq_sanitize}
		${zq_common_compile})
	target_link_options(${target} PRIVATE ${zq_sanitize})
	zq_hardening_options(${target})
endfunction()

# Options for the programs and their objects: footprint and the link mode
# on top of the common ones.
function(zq_program_options target)
	zq_target_options(${target})
	target_compile_options(${target} PRIVATE ${zq_program_compile})
	target_link_options(${target} PRIVATE ${zq_program_link})
	if(zq_link_mode STREQUAL "static-pie")
		# CMake's own -pie would turn -static-pie back into a dynamic
		# link, so position independence is asked for by hand.
		set_property(TARGET ${target} PROPERTY POSITION_INDEPENDENT_CODE)
		target_compile_options(${target} PRIVATE -fPIE)
		target_link_options(${target} PRIVATE -static-pie)
	elseif(zq_link_mode STREQUAL "static")
		set_target_properties(${target} PROPERTIES POSITION_INDEPENDENT_CODE OFF)
		target_link_options(${target} PRIVATE -static)
	endif()
	if(ZQ_NATIVE_WINDOWS)
		target_link_options(${target} PRIVATE ${zq_windows_link})
		target_link_libraries(${target} PRIVATE zq_wincompat)
	endif()
	if(zq_link_mode MATCHES "^static")
		add_custom_command(TARGET ${target} POST_BUILD
			COMMAND "${CMAKE_COMMAND}" -DREADELF=${CMAKE_READELF}
				-DFILE=$<TARGET_FILE:${target}> -P "${zq_check_static}"
			VERBATIM)
	endif()
endfunction()
