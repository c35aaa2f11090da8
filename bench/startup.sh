#!/usr/bin/env bash
# SPDX-License-Identifier: ISC
# Start-up cost of each program, dynamic and static, beside an empty
# program built the same way.  Instructions come from callgrind, which
# counts the same on a busy machine as on an idle one; wall time comes from
# hyperfine where it is installed.  Prints a table; never fails on a figure.
#
# usage: bench/startup.sh [scratch-dir]
set -euo pipefail

root=$(cd "$(dirname "$0")/.." && pwd)
work=${1:-$(mktemp -d)}
mkdir -p "$work"

command -v valgrind >/dev/null || { echo "startup.sh: valgrind is needed" >&2; exit 1; }
valgrind=$(command -v valgrind)

# The empty program is the project's own, built with the programs' options.
for link in dynamic static; do
	static=OFF
	[[ $link == static ]] && static=ON
	cmake -S "$root" -B "$work/$link" -DBUILD_TESTING=OFF -DZQ_STATIC=$static >/dev/null
	cmake --build "$work/$link" --target sign_marks greeting zq_empty >/dev/null
done

# Instructions of one whole run, in an empty environment so that nothing
# outside the program changes the count.
instructions() {
	env -i "$valgrind" --tool=callgrind --callgrind-out-file=/dev/null "$1" 2>&1 >/dev/null |
		sed -n 's/.*Collected : *\([0-9]*\).*/\1/p'
}

# Mean and standard deviation of the wall time of one run, in microseconds.
wall_time() {
	command -v hyperfine >/dev/null || { echo "-"; return; }
	local csv="$work/hyperfine.csv"
	hyperfine -N --warmup 50 --runs 1000 --export-csv "$csv" "$1" >/dev/null 2>&1 ||
		{ echo "-"; return; }
	awk -F, 'NR == 2 { printf "%.0f ± %.0f us", $2 * 1e6, $3 * 1e6 }' "$csv"
}

row() {
	printf '%-10s  %-7s  %12s  %12s  %7s  %7s  %s\n' "$@"
}
row program link instructions empty added ratio "wall time"
declare -A count
for link in dynamic static; do
	empty=$(instructions "$work/$link/bench/zq_empty")
	count[empty-$link]=$empty
	row "(empty)" "$link" "$empty" "$empty" 0 1.0000 "$(wall_time "$work/$link/bench/zq_empty")"
	for program in sign_marks greeting; do
		path="$work/$link/$program/$program"
		n=$(instructions "$path")
		count[$program-$link]=$n
		row "$program" "$link" "$n" "$empty" $((n - empty)) \
			"$(awk -v a="$n" -v b="$empty" 'BEGIN { printf "%.4f", a / b }')" \
			"$(wall_time "$path")"
	done
done

echo
echo "targets: each program within 1% of the empty program; static at most 0.4 of dynamic"
for program in sign_marks greeting; do
	for link in dynamic static; do
		awk -v p="$program" -v l="$link" -v a="${count[$program-$link]}" -v b="${count[empty-$link]}" \
			'BEGIN { r = a / b; printf "  %-10s %-7s %.4f of empty: %s\n", p, l, r, (r <= 1.01 ? "met" : "MISSED") }'
	done
	awk -v p="$program" -v s="${count[$program-static]}" -v d="${count[$program-dynamic]}" \
		'BEGIN { r = s / d; printf "  %-10s static  %.4f of dynamic: %s\n", p, r, (r <= 0.4 ? "met" : "MISSED") }'
done
