# SPDX-License-Identifier: GPL-3.0-or-later
# Sourced by the tests that drive the real program on an X display (under OnXvfb.sh): start it
# with run, then wait_until_idle, press keys in it and end it with F10.
# The caller sets work (a folder for standard error) and case (what is being tried).

# Both drive the window with xdotool and hold the program to a limit with prlimit.
for tool in xdotool prlimit; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (scripts/install-deps installs it)"
        exit 77
    fi
done

pid=""
cleanup() { [ -z "$pid" ] || kill "$pid" 2>/dev/null || true; }
trap cleanup EXIT

# Starts the command in the background, its standard error kept in $work/stderr.
run() {
    "$@" 2>"$work/stderr" &
    pid=$!
}

# Waits until the program has used no processor time for a second: its command is over.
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

# F2 must be answered, and F10 must end the program with status 0 within ten seconds.
answers_and_exits() {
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
}
