# shellcheck shell=bash
# SPDX-License-Identifier: ISC
# Sourced by CI's scripts, which run as root on a maintainer's machine:
# however a run ends (done, failed, INT, TERM, HUP), nothing of it stays
# behind.  `guard` runs the script again as a child that does the work,
# while this shell, the one that a signal reaches, waits for it: bash runs
# a trap only once its foreground command is done, but at once in `wait`.
# Every process of the run carries the run's mark in its environment, so
# that those that leave the tree (wineserver, the wine services, a lane's
# builds, a background check) are found too; they are ended, and the
# run's scratch folders, made here, are removed once none is left.  Each
# folder names its run, so that a run killed outright (SIGKILL) is found
# and cleared by the next.
#
# usage: guard TEMPLATE... -- SCRIPT ARG...
#   TEMPLATE  mktemp's template for a scratch folder of the run; the
#             child finds them, in order, one a line, in $ZQ_SCRATCH

# The start time of process PID, which a later process of the same PID
# does not share; fails where there is none, or only its zombie.
guard_started() {
	local stat
	{ stat=$(<"/proc/$1/stat"); } 2>/dev/null || return 1
	# The name, in parentheses, may hold spaces.
	stat=${stat##*) }
	# shellcheck disable=SC2086 # the fields are words
	set -- $stat
	[[ $1 != Z ]] || return 1
	echo "${20}"
}

# The processes that carry MARK, but for this shell.
guard_marked() {
	local file pid
	grep -lsEz "^ZQ_MARKS=(.*:)?$1(:.*)?$" /proc/[0-9]*/environ 2>/dev/null |
		while read -r file; do
			pid=${file#/proc/}
			pid=${pid%/environ}
			((pid != $$)) && echo "$pid"
		done
}

# Mount points at or under FOLDER, deepest last.
guard_mounts() {
	awk -v r="$1" '$2 == r || index($2, r "/") == 1 { print $2 }' /proc/mounts
}

# Ends every process that carries MARK: TERM, then KILL those still
# there after a while (a chroot's clean-up takes a few seconds); then
# unmounts what is left under each FOLDER and removes it.  Removes no
# folder with a mount under it.
guard_clear() {
	local mark=$1 i pid folder m pids=()
	local -A told=()
	shift
	for ((i = 0; i < 300; i++)); do
		mapfile -t pids < <(guard_marked "$mark")
		((${#pids[@]})) || break
		if ((i < 150)); then
			# Each once, those started since the last look too.
			for pid in "${pids[@]}"; do
				[[ -n ${told[$pid]:-} ]] || kill -TERM "$pid" 2>/dev/null
				told[$pid]=1
			done
		elif ((i == 150)); then
			echo "== ${#pids[@]} processes of the run outlived TERM by 30 s: killed" >&2
			kill -KILL "${pids[@]}" 2>/dev/null
		fi
		sleep 0.2
	done
	((${#pids[@]} == 0)) || echo "== processes of the run are left: ${pids[*]}" >&2
	for folder; do
		[[ -d $folder ]] || continue
		# Only a folder that names this run is its own: one made a moment
		# before a signal, and not named yet, is empty.
		if ! grep -qsF " $mark" "$folder/.zq-run"; then
			rmdir "$folder" 2>/dev/null || true
			continue
		fi
		guard_mounts "$folder" | tac | while read -r m; do
			umount -l "$m" || echo "== cannot unmount $m" >&2
		done
		if [[ -n $(guard_mounts "$folder") ]]; then
			echo "== still mounted under $folder, which is kept:" >&2
			guard_mounts "$folder" >&2
		else
			rm -rf --one-file-system "$folder"
		fi
	done
}

# Clears what runs of the same templates left when they were killed
# outright: those whose folders' owner is gone.
guard_leftovers() {
	local template folder pid started mark
	for template; do
		for folder in "${template%XXXXXX}"??????; do
			[[ -f $folder/.zq-run ]] || continue
			read -r pid started mark <"$folder/.zq-run" || continue
			[[ $(guard_started "$pid") == "$started" ]] && continue
			echo "== clearing what an ended run left: $folder"
			guard_clear "$mark" "$folder"
		done
	done
}

guard() {
	local templates=() folders=() template folder mark status=0 child
	while [[ $1 != -- ]]; do
		templates+=("$1")
		shift
	done
	shift
	# The child: this shell's parent is the guard that started it.
	[[ ${ZQ_GUARD:-} == "$PPID" ]] && return 0

	mark=zq-$$-$(guard_started $$)
	guard_end() {
		status=$1
		# Once: a second Ctrl-C, or a closed terminal and the failed
		# writes to it, must not cut the clean-up short.
		trap '' INT TERM HUP PIPE
		set +e
		guard_clear "$mark" "${folders[@]}"
		exit "$status"
	}
	# Before anything is made: a signal then still removes it.
	trap 'guard_end 130' INT
	trap 'guard_end 143' TERM
	trap 'guard_end 129' HUP
	guard_leftovers "${templates[@]}"
	# Each folder is named in the list before it is made, so that a
	# signal between the two leaves none behind.
	for template in "${templates[@]}"; do
		mkdir -p "$(dirname "$template")"
		until
			folder=$(mktemp -u "$template")
			folders+=("$folder")
			mkdir -m 700 "$folder" 2>/dev/null
		do
			[[ -e $folder ]] || { echo "== cannot make $folder" >&2; guard_end 1; }
			unset 'folders[-1]'
		done
		echo "$$ $(guard_started $$) $mark" >"$folder/.zq-run"
	done
	ZQ_GUARD=$$ ZQ_MARKS=${ZQ_MARKS:-}:$mark \
		ZQ_SCRATCH=$(printf '%s\n' "${folders[@]}") bash "$@" &
	child=$!
	wait "$child" || status=$?
	guard_end "$status"
}
