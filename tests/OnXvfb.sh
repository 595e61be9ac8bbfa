#!/bin/sh
# Runs a test program on a fresh virtual X server, through Qt's X11 platform, where a window
# is exposed by the server some time after it is shown, as on a desktop.
# Usage: OnXvfb.sh PROGRAM [ARGUMENTS...]
# Exits 77 (skipped) where Xvfb is missing; scripts/install-deps installs it.
set -eu

if ! command -v Xvfb >/dev/null 2>&1; then
    echo "SKIP: Xvfb not found"
    exit 77
fi

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

# Xvfb chooses a free display and writes its number once it takes connections.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
tries=0
until [ -s "$work/display" ]; do
    tries=$((tries + 1))
    if [ "$tries" -gt 100 ]; then
        echo "FAIL: Xvfb did not start"
        cat "$work/xvfb.log"
        exit 1
    fi
    sleep 0.1
done

DISPLAY=":$(cat "$work/display")" QT_QPA_PLATFORM=xcb "$@"
