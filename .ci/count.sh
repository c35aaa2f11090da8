# shellcheck shell=bash
# SPDX-License-Identifier: ISC
# CI's count, sourced by .ci/run and held to made-up outcomes by
# .ci/selftest: what a lane's run says, and the table that fails the run.

# Whether a lane naming the releases after the first runs on the first:
# one that names none runs on every release.
runs_on() {
	local release=$1
	shift
	(($# == 0)) || [[ " $* " == *" $release "* ]]
}

# Prints the verdict on a lane from its workflow's exit status and its
# log: passed only where the workflow succeeded and its tests, one or
# more, all passed, whatever noTestsAction said, and none was skipped:
# CI's machines have every tool, so a test that could not be tried there
# is a fault, such as a package missing from the README's list.
verdict() {
	local status=$1 log=$2
	if ((status != 0)); then
		echo FAILED
	elif ! grep -Eq '^100% tests passed, 0 tests failed out of [1-9][0-9]*$' "$log"; then
		echo untested
	elif grep -Eq '^[[:space:]]*[0-9]+ - .* \(Skipped\)$' "$log"; then
		echo skipped
	else
		echo passed
	fi
}

# Prints a table of the lanes on stdin (NAME TARGET [RELEASE...], as
# .ci/lanes.cmake gives them), one row for each of the releases named in
# the arguments that the lane runs on, with the status and time recorded
# in RESULTS/RELEASE/NAME.status; fails unless each of them passed.  A
# lane without a record did not run.
#
# usage: summary RESULTS RELEASE...
summary() {
	local results=$1 name names r status seconds failed=0
	shift
	printf '%-24s %-9s %-8s %s\n' preset release status seconds
	while read -r name _ names; do
		for r; do
			# shellcheck disable=SC2086 # the names are words
			runs_on "$r" $names || continue
			status="not run"
			seconds=-
			if [[ -f $results/$r/$name.status ]]; then
				read -r status seconds <"$results/$r/$name.status"
			fi
			printf '%-24s %-9s %-8s %s\n' "$name" "$r" "$status" "$seconds"
			[[ $status == passed ]] || failed=$((failed + 1))
		done
	done
	if ((failed)); then
		echo "== $failed test presets did not pass" >&2
		return 1
	fi
}
