#!/usr/bin/env bash
# SPDX-License-Identifier: ISC
# Start-up cost of each program, dynamic and static, beside an empty
# program built the same way, and beside one linked alike: an empty program
# with a guarded frame where the program has one, since binding the stack
# protector's failure routine at start is the hardening's cost, not the
# program's.  Instructions come from callgrind, which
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

# The empty programs are the project's own, built with the programs'
# options.  The two builds run side by side: each configuration keeps one
# core busy.
build() {
	cmake -S "$root" -B "$work/$1" -DBUILD_TESTING=OFF -DZQ_STATIC="$2" >/dev/null &&
		cmake --build "$work/$1" --target sign_marks greeting zq_empty zq_empty_guarded >/dev/null
}
build dynamic OFF &
dynamic=$!
build static ON
wait "$dynamic"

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

# The empty program that a program is judged against: linked alike.
declare -A alike=([sign_marks]=zq_empty_guarded [greeting]=zq_empty)

# Alike as the programs themselves show it: each and its empty program
# both call the stack protector's failure routine, or neither does.
guarded() {
	# Read whole: grep -q would stop nm with SIGPIPE, a failure under pipefail.
	[[ $(nm "$1") == *__stack_chk_fail* ]]
}
for link in dynamic static; do
	for program in sign_marks greeting; do
		empty=${alike[$program]}
		a=no b=no
		guarded "$work/$link/$program/$program" && a=yes
		guarded "$work/$link/bench/$empty" && b=yes
		[[ $a == "$b" ]] || {
			echo "startup.sh: $empty is no reference for $program ($link): __stack_chk_fail in $program: $a, in $empty: $b" >&2
			exit 1
		}
	done
done

row() {
	printf '%-18s  %-7s  %12s  %7s  %7s  %7s  %s\n' "$@"
}
ratio() {
	awk -v a="$1" -v b="$2" 'BEGIN { printf "%.4f", a / b }'
}
row program link instructions added "/empty" "/alike" "wall time"
declare -A count
for link in dynamic static; do
	for empty in zq_empty zq_empty_guarded; do
		path="$work/$link/bench/$empty"
		count[$empty-$link]=$(instructions "$path")
		row "($empty)" "$link" "${count[$empty-$link]}" - - - "$(wall_time "$path")"
	done
	for program in sign_marks greeting; do
		path="$work/$link/$program/$program"
		n=$(instructions "$path")
		count[$program-$link]=$n
		base=${count[zq_empty-$link]}
		row "$program" "$link" "$n" $((n - base)) "$(ratio "$n" "$base")" \
			"$(ratio "$n" "${count[${alike[$program]}-$link]}")" "$(wall_time "$path")"
	done
done

echo
echo "targets: each program within 1% of the empty program linked alike; static at most 0.4 of dynamic"
for program in sign_marks greeting; do
	for link in dynamic static; do
		awk -v p="$program" -v l="$link" -v e="${alike[$program]}" \
			-v a="${count[$program-$link]}" -v b="${count[${alike[$program]}-$link]}" \
			-v c="${count[zq_empty-$link]}" \
			'BEGIN { r = a / b; printf "  %-10s %-7s %.4f of %s: %s (%.4f of zq_empty)\n", p, l, r, e, (r <= 1.01 ? "met" : "MISSED"), a / c }'
	done
	awk -v p="$program" -v s="${count[$program-static]}" -v d="${count[$program-dynamic]}" \
		'BEGIN { r = s / d; printf "  %-10s static  %.4f of dynamic: %s\n", p, r, (r <= 0.4 ? "met" : "MISSED") }'
done
