# shellcheck shell=bash
# SPDX-License-Identifier: ISC
# CI's count, sourced by .ci/run and held to made-up outcomes by
# .ci/selftest: what a lane's run says, the checks run apart, and the
# table that fails the run.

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

# Runs the command that follows NAME in the background, logged apart in
# $scratch/NAME.log; apart_wait waits for each so started, shows its log
# once it ends, and fails if one failed.
apart_pids=()
apart_names=()
apart() {
	local name=$1
	shift
	apart_names+=("$name")
	# shellcheck disable=SC2154 # the sourcing script's scratch folder
	"$@" >"$scratch/$name.log" 2>&1 &
	apart_pids+=($!)
}
apart_wait() {
	local i failed=0
	local status
	for i in "${!apart_pids[@]}"; do
		status=0
		wait "${apart_pids[$i]}" || status=$?
		if ((status == 0)); then
			echo "== ${apart_names[$i]}: passed"
			cat "$scratch/${apart_names[$i]}.log"
		else
			cat "$scratch/${apart_names[$i]}.log"
			echo "== ${apart_names[$i]}: FAILED with status $status" >&2
			failed=1
		fi
	done
	apart_pids=()
	apart_names=()
	return $failed
}

# The run's verdict: the table of the lanes on stdin, as for summary,
# and the other release's run, whose exit status is OTHER.
#
# usage: verdict_of_run OTHER RESULTS RELEASE...
verdict_of_run() {
	local other=$1 status=0
	shift
	summary "$@" || status=$?
	if ((other != 0)); then
		echo "== the other release's run failed, with status $other" >&2
		status=1
	fi
	return $status
}
