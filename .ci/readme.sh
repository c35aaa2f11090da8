# shellcheck shell=bash
# SPDX-License-Identifier: ISC
# What CI reads of README.md, sourced by .ci/run and .ci/new-machine.

# The packages of the README's apt-get line, one a line: all that its
# test line needs.
readme_packages() {
	sed -n 's/^    sudo apt-get install --no-install-recommends //p' README.md | tr ' ' '\n'
}
