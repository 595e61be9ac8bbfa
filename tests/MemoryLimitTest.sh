#!/bin/sh
# Runs the program on a large generated list under address-space limits (prlimit --as), as a
# machine with little memory would: it must load the list or say that memory is short, then
# answer F2 and end with F10 and status 0; under a limit too small to start, it must say so on
# standard error and exit non-zero. Runs under OnXvfb.sh, which gives it an X display.
# Usage: MemoryLimitTest.sh PROGRAM GENERATOR WORK_FOLDER
set -eu
program=$1
generator=$2
work=$3

for tool in xdotool prlimit; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (scripts/install-deps installs it)"
        exit 77
    fi
done

mkdir -p "$work"
list="$work/players-1000000.mkl"
[ -s "$list" ] || "$generator" --players 1000000 --seed 1 "$list"

pid=""
cleanup() { [ -z "$pid" ] || kill "$pid" 2>/dev/null || true; }
trap cleanup EXIT

# Waits until the program has used no processor time for a second: the load is over.
wait_until_idle() {
    last=""
    for _ in $(seq 60); do
        kill -0 "$pid" 2>/dev/null || return 0
        now=$(cut -d' ' -f14,15 "/proc/$pid/stat" 2>/dev/null) || return 0
        [ "$now" = "$last" ] && return 0
        last=$now
        sleep 1
    done
}

windows() { xdotool search --onlyvisible --pid "$pid" --name "Меркат" 2>/dev/null || true; }

# Presses a key in the window made last: the message box while there is one.
press() {
    window=$(windows | tail -n 1)
    [ -n "$window" ] || { echo "FAIL: $case: no window to press $1 in"; exit 1; }
    xdotool windowactivate --sync "$window" 2>/dev/null ||
        xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key "$1"
}

alive() {
    kill -0 "$pid" 2>/dev/null && return 0
    status=0
    wait "$pid" || status=$?
    echo "FAIL: $case: the program ended $1 with status $status"
    cat "$work/stderr"
    exit 1
}

# A list that fits, one that fits only just, and one that does not fit beside the program.
for limit in 1000000000 600000000 250000000; do
    case="limit $limit"
    prlimit --as="$limit" -- "$program" "$list" 2>"$work/stderr" &
    pid=$!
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
    press F2
    sleep 1
    alive "after F2"
    press F10
    for _ in $(seq 20); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.5
    done
    if kill -0 "$pid" 2>/dev/null; then
        echo "FAIL: $case: still running 10 s after F10"
        exit 1
    fi
    status=0
    wait "$pid" || status=$?
    pid=""
    [ "$status" -eq 0 ] || { echo "FAIL: $case: F10 ended it with status $status"; exit 1; }
    echo "PASS: $case ($( [ "$boxes" -gt 1 ] && echo "said memory is short" || echo "loaded"))"
done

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
