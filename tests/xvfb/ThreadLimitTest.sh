#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the program as an ordinary user under a process limit (prlimit --nproc) that leaves Qt
# its own threads and the reading none or one: the list must load on the window's thread, and
# the window answer F2 and end with F10. Runs under OnXvfb.sh, which gives it an X display.
# As root the program runs as "nobody", since the limit does not hold for root.
# Usage: ThreadLimitTest.sh PROGRAM GENERATOR WORK_FOLDER
set -eu
program=$1
generator=$2
work=$3

. "$(dirname "$0")/DriveProgram.sh"

as_user=""
user=$(id -un)
if [ "$(id -u)" -eq 0 ]; then
    command -v runuser >/dev/null 2>&1 || { echo "SKIP: root without runuser"; exit 77; }
    as_user="runuser -u nobody --"
    user=nobody
fi

mkdir -p "$work"
chmod 755 "$work"
list="$work/players-300000.mkl"
[ -s "$list" ] || "$generator" --players 300000 --seed 1 "$list"
chmod 644 "$list"
# The user may read it: every folder above it must let them through.
$as_user test -r "$list" || { echo "SKIP: $user cannot read $list"; exit 77; }


# The limit counts all the user's processes. In a user namespace of its own it counts the
# program's alone, so that the user's other processes, such as tests beside this one, neither take
# the program's room nor leave it more; where the machine allows no such namespace, the limit
# counts the others as they stand now.
own_count=""
others=0
if $as_user unshare --user --map-current-user true 2>/dev/null; then
    own_count="unshare --user --map-current-user"
else
    others=$(ps -L -u "$user" --no-headers 2>/dev/null | wc -l)
fi
# Qt's runtime folder, the user's own: not the one that every program of the user shares.
runtime="$work/runtime"
rm -rf "$runtime"
mkdir -m 700 "$runtime"
[ -z "$as_user" ] || chown "$user" "$runtime"
export XDG_RUNTIME_DIR="$runtime"

# At rest the program runs five threads: its own, Qt's connection to the X server and to D-Bus,
# and the two of Qt's pool it starts. One more may start; the reading wants eight.
limit=$((others + 6))
case="$user, limit of $limit processes"
run $as_user $own_count prlimit --nproc="$limit" -- "$program" "$list"
sleep 2
wait_until_idle
alive "during the load"
if [ "$(windows | wc -l)" -ne 1 ]; then
    echo "FAIL: $case: $(windows | wc -l) windows instead of the main window alone"
    cat "$work/stderr"
    exit 1
fi
answers_and_exits
echo "PASS: $case"
