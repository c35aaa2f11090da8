# shellcheck shell=bash
# SPDX-License-Identifier: ISC
# Sourced by CI's scripts, which run as root on a maintainer's machine.
# `guard` runs the script again in a PID namespace and a private mount
# namespace of its own (unshare --kill-child): however the first process
# ends, SIGKILL included, the kernel ends every process of the run with
# it, and no mount of the run (a chroot's /dev, a tmpfs) is ever seen
# outside.  The first process waits for the run, and on INT, TERM or HUP
# kills the namespace's first process, which takes the rest with it;
# then it removes the run's scratch folder, where nothing is mounted
# as it sees it.  The folder holds a lock that the kernel drops with the
# run's last process, so that one left by a run killed outright is
# found and removed by the next.
#
# usage: guard [--keep] [--need GIB] TEMPLATE -- SCRIPT ARG...
#   --keep      keep the scratch folder (said where) when the run ends
#   --need GIB  refuse to start with less free on the disk of TEMPLATE
#   TEMPLATE    mktemp's template for the scratch folder, whose parents
#               are made if missing (and removed again, where empty)
# In the namespace, the script finds the folder in ZQ_SCRATCH, with
# TMPDIR at its tmp/ (wine's server, lintian's files), open to every
# user as /tmp is.

# The KiB free on the disk that holds FOLDER.
guard_free_kib() {
	df -Pk -- "$1" 2>/dev/null | awk 'NR == 2 && $4 ~ /^[0-9]+$/ { print $4 }'
}

# Says so where the disk that holds FOLDER is full, or nearly, as a
# failed step may have failed for want of space.
guard_disk_note() {
	local kib
	kib=$(guard_free_kib "$1")
	[[ -n $kib ]] && ((kib < 1024 * 1024)) &&
		echo "== the disk that holds $1 is full, or nearly: $((kib / 1024)) MiB free" >&2
	return 0
}

# Removes the scratch folders of TEMPLATE whose runs have ended, those
# whose lock nobody holds; a folder with a mount under it, which no run
# of these makes where this one can see it, is left, and said.
guard_leftovers() {
	local folder fd
	for folder in "${1%XXXXXX}"??????; do
		[[ -d $folder ]] || continue
		if [[ ! -e $folder/.lock ]]; then
			# Kept, or made a moment ago and not locked yet: only an
			# empty one is a run's that ended before its lock.
			rmdir -- "$folder" 2>/dev/null || true
			continue
		fi
		{ exec {fd}<"$folder/.lock"; } 2>/dev/null || continue
		if flock -n "$fd"; then
			if awk -v f="$folder" '$5 == f || index($5, f "/") == 1 { found = 1 } END { exit !found }' /proc/self/mountinfo; then
				echo "== $folder, left by a run that ended, has mounts under it: left alone" >&2
			else
				echo "== removing what a run that ended left: $folder"
				rm -rf --one-file-system -- "$folder"
			fi
		fi
		exec {fd}<&-
	done
}

guard() {
	local keep='' need=0 template folder='' fd='' kib made=() d status=0 child='' init i signal='' user_ns=()
	while [[ $1 == --* ]]; do
		case $1 in
		--keep) keep=1 ;;
		--need) need=$2; shift ;;
		esac
		shift
	done
	template=$1
	shift 2
	# In the namespace: once, not in what the run starts.
	if [[ -n ${ZQ_GUARD:-} ]]; then
		unset ZQ_GUARD
		mkdir "$ZQ_SCRATCH/tmp"
		chmod 1777 "$ZQ_SCRATCH/tmp"
		export TMPDIR=$ZQ_SCRATCH/tmp
		return 0
	fi

	guard_end() {
		trap '' INT TERM HUP PIPE
		set +e
		status=$1
		if [[ -n $child ]]; then
			# unshare takes the namespace's first process with it, and
			# that the rest: once that one has ended, or is a zombie,
			# none is left.
			init=$(cat "/proc/$child/task/$child/children" 2>/dev/null) || init=
			kill -KILL "$child" 2>/dev/null
			{ wait "$child"; } 2>/dev/null
			child=
			for ((i = 0; i < 200; i++)); do
				[[ -n $init && $(sed 's/.*) //' "/proc/${init%% *}/stat" 2>/dev/null) == [^Z]* ]] || break
				sleep 0.05
			done
		fi
		[[ -z $signal ]] || echo "== stopped by $signal: the run's processes ended with it" >&2
		((status == 0 || status > 128)) || guard_disk_note "${template%/*}"
		if [[ -n $folder && -d $folder ]]; then
			if [[ -n $keep ]]; then
				# Kept, it is the user's: no later run removes it.
				rm -f "$folder/.lock"
				echo "== kept: $folder"
			else
				rm -rf --one-file-system -- "$folder"
			fi
		fi
		for d in "${made[@]}"; do
			rmdir -- "$d" 2>/dev/null || break
		done
		exit "$status"
	}
	# Before anything is made: a signal then still removes it.
	trap 'signal=INT guard_end 130' INT
	trap 'signal=TERM guard_end 143' TERM
	trap 'signal=HUP guard_end 129' HUP
	trap 'guard_end 141' PIPE

	# What mkdir makes, deepest first, so that a refused path leaves none.
	d=${template%/*}
	while [[ ! -e $d && ! -L $d ]]; do
		made+=("$d")
		d=$(dirname -- "$d")
	done
	if ! mkdir -p -- "${template%/*}"; then
		echo "== cannot use ${template%/*} as the scratch folder of $1" >&2
		guard_end 1
	fi
	guard_leftovers "$template"
	if ! folder=$(mktemp -d -- "$template"); then
		folder=
		echo "== cannot use ${template%/*} as the scratch folder of $1" >&2
		guard_end 1
	fi
	until
		: >"$folder/.lock" && exec {fd}<"$folder/.lock" && flock -n "$fd" && [[ -e $folder/.lock ]]
	do
		# Another run took it for one that ended: a new one.
		[[ -n ${fd:-} ]] && exec {fd}<&-
		folder=$(mktemp -d -- "$template") || guard_end 1
	done
	kib=$(guard_free_kib "$folder")
	if [[ -n $kib ]] && ((kib < need * 1024 * 1024)); then
		echo "== the disk that holds ${template%/*} is too full for $1: $((kib / 1024)) MiB free, where the run takes up to $need GiB" >&2
		guard_end 1
	fi
	# unshare dies with this shell (setpriv), and the namespace with
	# unshare (--kill-child).  A background command ignores INT: not the
	# run's.
	# A user other than root has the namespaces in one of its own.
	((EUID == 0)) || user_ns=(--user --map-current-user)
	ZQ_GUARD=1 ZQ_SCRATCH=$folder setpriv --pdeathsig KILL -- env --default-signal=INT,QUIT \
		unshare "${user_ns[@]}" --mount --propagation private --pid --fork --mount-proc --kill-child -- \
		bash "$@" &
	child=$!
	wait "$child" || status=$?
	# The namespace has ended with its first process.
	child=
	guard_end "$status"
}
