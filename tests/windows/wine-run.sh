#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a Windows program of the build under wine: the Windows build's test emulator.
# Usage: wine-run.sh [--dlls DIR[:DIR...]] [--display | --xvfb] PREFIX PROGRAM [ARGUMENT ...]
#   --dlls     folders of the DLLs the program loads (Qt's, GCC's runtimes), searched after its own
#   (default)  no display at all: library tests and tests on Qt's offscreen platform
#   --display  the caller's X display (a test script that started its own Xvfb)
#   --xvfb     a virtual X server of its own, for tests on Qt's windows platform
# PREFIX is a wine prefix made by wine-prefixes.sh.
set -u
mode=none
dlls=""
while [ $# -gt 0 ]; do
    case $1 in
    --dlls)
        dlls=$2
        shift 2
        ;;
    --display | --xvfb)
        mode=${1#--}
        shift
        ;;
    *) break ;;
    esac
done
export WINEPREFIX=$1
shift
# A prefix the set-up has not made would be made here, half, by the first wine to start.
[ -f "$WINEPREFIX/system.reg" ] || { echo "No wine prefix $WINEPREFIX: the WinePrefixes test makes it"; exit 1; }
if [ -n "$dlls" ]; then
    WINEPATH=$(echo "$dlls" | sed 's|:/|;Z:/|g; s|^|Z:|; s|/|\\|g')
    export WINEPATH
fi
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko: their install dialogs would wait for a user.
export WINEDLLOVERRIDES="mscoree,mshtml="

case $mode in
none)
    unset DISPLAY WAYLAND_DISPLAY
    exec wine "$@"
    ;;
display)
    # A wine server left from an earlier test would still speak to that test's X server.
    wineserver -k 2>/dev/null
    # exec keeps the process id, by which the test script finds the program's window.
    exec wine "$@"
    ;;
esac

command -v Xvfb >/dev/null 2>&1 || { echo "Xvfb is not installed (scripts/install-deps)"; exit 1; }
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
cleanup() {
    wineserver -k 2>/dev/null
    kill "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM
tries=0
until [ -s "$work/display" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 100 ] || { echo "Xvfb did not start"; cat "$work/xvfb.log"; exit 1; }
    sleep 0.1
done
DISPLAY=":$(cat "$work/display")"
export DISPLAY
# A wine server left from the prefix's set-up (a registry import, with no display) would still
# be the server of this program, and make its windows where there is no display.
wineserver -k 2>/dev/null
wine "$@"
