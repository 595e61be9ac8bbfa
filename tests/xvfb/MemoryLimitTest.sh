#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs the program on a large generated list under address-space limits (prlimit --as), as a
# machine with little memory would: it must load the list or say that memory is short, then
# answer F2 and end with F10 and status 0; after an endless pipe runs it out of memory, the sample
# must open with F3; under a limit too small to start, it must say so on
# standard error and exit non-zero. Runs under OnXvfb.sh, which gives it an X display.
# Usage: MemoryLimitTest.sh PROGRAM GENERATOR WORK_FOLDER
set -eu
program=$1
generator=$2
work=$3

. "$(dirname "$0")/DriveProgram.sh"

mkdir -p "$work"
list="$work/players-1000000.mkl"
[ -s "$list" ] || "$generator" --players 1000000 --seed 1 "$list"


# A list that fits, one that fits only just, and one that does not fit beside the program.
for limit in 1000000000 600000000 250000000; do
    case="limit $limit"
    run prlimit --as="$limit" -- "$program" "$list"
    sleep 2
    wait_until_idle
    alive "during the load"
    # An error says that memory is short, in its message box, which Enter closes.
    boxes=$(windows | wc -l)
    if [ "$boxes" -gt 1 ]; then
        press Return
        sleep 1
    fi
    alive "after the message"
    answers_and_exits
    echo "PASS: $case ($( [ "$boxes" -gt 1 ] && echo "said memory is short" || echo "loaded"))"
done

# A pipe that never ends: read until memory runs out, then the same message; the memory it
# took is given back, so that F3 then opens its dialog and the sample.
case="endless pipe, limit 1200000000"
fifo="$work/endless.mkl"
rm -f "$fifo"
mkfifo "$fifo"
record=$(sed -n 3p "$list" | tr -d '\r')
(printf 'Торнео\nСезон\n'; yes "$record") >"$fifo" 2>/dev/null &
writer=$!
run prlimit --as=1200000000 -- "$program" "$fifo"
sleep 2
wait_until_idle
alive "reading the pipe"
[ "$(windows | wc -l)" -gt 1 ] || { echo "FAIL: $case: no message"; exit 1; }
press Return
sleep 1
alive "after the message"
kill "$writer" 2>/dev/null || true
sample=$(cd "$(dirname "$0")/../../examples" && pwd)/sample.mkl
press F3
sleep 2
[ "$(windows | wc -l)" -gt 1 ] || { echo "FAIL: $case: F3 opened no dialog"; exit 1; }
xdotool type --delay 20 "$sample"
press Return
sleep 1
wait_until_idle
alive "opening the sample"
[ "$(windows | wc -l)" -eq 1 ] ||
    { echo "FAIL: $case: the sample did not open (a dialog or a message is left)"; exit 1; }
answers_and_exits
echo "PASS: $case (said memory is short, then opened the sample)"

# Too little to start Qt at all: a message on standard error and a non-zero status, at once.
case="limit 120000000"
status=0
timeout 20 prlimit --as=120000000 -- "$program" "$list" 2>"$work/stderr" || status=$?
if [ "$status" -eq 0 ] || [ "$status" -eq 124 ]; then
    echo "FAIL: $case: status $status, expected an exit for lack of memory"
    exit 1
fi
grep -q "Недостаточно памяти" "$work/stderr" ||
    { echo "FAIL: $case: standard error does not say why"; cat "$work/stderr"; exit 1; }
echo "PASS: $case (exit $status: $(grep "Недостаточно памяти" "$work/stderr"))"
