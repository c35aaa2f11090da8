# SPDX-License-Identifier: ISC
include_guard(GLOBAL)

# What the toolchain itself does, asked without any of the build's options,
# so that the tests, here or in a suite built elsewhere, do not take their
# expectations from the choices they check: whether it links a
# position-independent program (a static one where the build is static),
# left for the tests to inspect in ZQ_TOOLCHAIN_PIE_PROGRAM, and whether it
# guards a frame with the stack protector without a diagnostic
# (ZQ_TOOLCHAIN_GUARDS).
set(zq_probe_dir "${PROJECT_BINARY_DIR}/CMakeFiles/zq_toolchain")
set(zq_pie_link -pie)
if(ZQ_STATIC)
	set(zq_pie_link -static-pie)
endif()
try_compile(zq_links_pie "${zq_probe_dir}/pie" SOURCES "${zq_empty_source}"
	COMPILE_DEFINITIONS -fPIE LINK_OPTIONS ${zq_pie_link}
	COPY_FILE "${zq_probe_dir}/pie-program")
set(ZQ_TOOLCHAIN_PIE_PROGRAM)
if(zq_links_pie)
	set(ZQ_TOOLCHAIN_PIE_PROGRAM "${zq_probe_dir}/pie-program")
endif()
try_compile(ZQ_TOOLCHAIN_GUARDS "${zq_probe_dir}/guard"
	SOURCES "${zq_guarded_source}"
	COMPILE_DEFINITIONS -fstack-protector-strong -Werror
	LINK_OPTIONS -fstack-protector-strong)
