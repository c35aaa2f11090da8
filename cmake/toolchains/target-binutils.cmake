# SPDX-License-Identifier: ISC
# Included by toolchain files whose compiler is clang: CMake looks for
# binutils beside clang, and would take the host's.  The target's own come
# with its gcc, named by ZQ_CROSS_TARGET.
foreach(tool IN ITEMS ar nm objcopy objdump ranlib readelf strip)
	string(TOUPPER "${tool}" name)
	find_program(CMAKE_${name} ${ZQ_CROSS_TARGET}-${tool}
		NO_CMAKE_FIND_ROOT_PATH REQUIRED)
endforeach()
