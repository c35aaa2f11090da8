# SPDX-License-Identifier: ISC
# The programs that the probes build, for the flag checks and for the
# toolchain witnesses alike: one with a guarded frame, and the project's
# empty program.  Sets zq_guarded_source and zq_empty_source.
include_guard(GLOBAL)

set(zq_guarded_source "${CMAKE_CURRENT_LIST_DIR}/probes/guarded.cpp")
set(zq_empty_source "${CMAKE_CURRENT_LIST_DIR}/probes/empty.cpp")
