# SPDX-License-Identifier: ISC
# The build's install script, copied to `dir` with one change: the list
# of what it installed goes to `dir`, not to the build folder, whose
# install_manifest.txt is the user's own (the README's uninstall reads
# it).  Nothing else of the build is written.
include_guard(GLOBAL)

function(zq_install_script dir build_dir)
	file(READ "${build_dir}/cmake_install.cmake" script)
	string(REPLACE "file(WRITE \"${build_dir}/" "file(WRITE \"${dir}/" moved "${script}")
	if(moved STREQUAL script)
		message(FATAL_ERROR "${build_dir}/cmake_install.cmake writes no manifest "
			"into ${build_dir} that could be moved: this CMake writes it elsewhere")
	endif()
	file(WRITE "${dir}/cmake_install.cmake" "${moved}")
endfunction()

# Sets `var` to what the build's own manifest holds, as its hash, or to
# "(none)".
function(zq_manifest_state var build_dir)
	set(state "(none)")
	if(EXISTS "${build_dir}/install_manifest.txt")
		file(SHA256 "${build_dir}/install_manifest.txt" state)
	endif()
	set(${var} "${state}" PARENT_SCOPE)
endfunction()

# Fails where the build's own manifest is no longer in state `before`.
function(zq_manifest_kept build_dir before who)
	zq_manifest_state(now "${build_dir}")
	if(NOT now STREQUAL before)
		message(FATAL_ERROR "${who} changed the build's own install_manifest.txt "
			"(${before} before, ${now} after)")
	endif()
endfunction()
