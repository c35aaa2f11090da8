# SPDX-License-Identifier: ISC
# The WASI runner's test modules, by name: built as zq_runner_NAME by a
# WASI build (tests/wasi-run), and known to every suite as
# build::runner_NAME, which is empty where the tested build has none.
set(zq_runner_fixtures exit_3 trap calls arguments write_errno)
