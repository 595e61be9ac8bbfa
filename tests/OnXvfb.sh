#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a test program on a fresh virtual X server, through Qt's X11 platform, where a window
# is exposed by the server some time after it is shown, as on a desktop.
# Usage: OnXvfb.sh [--openbox] [--screen WxH] [--work-area X,Y,W,H] PROGRAM [ARGUMENTS...]
#   --openbox    Debian's openbox manages the windows, as a desktop's window manager would; the
#                program starts once openbox has taken the screen.
#   --screen     the screen's size in pixels, 1280x1024 unless given
#   --work-area  the part of the screen left to windows (_NET_WORKAREA), as a desktop's panel
#                leaves it; the whole screen unless given
# The locale and the scale come from the caller's environment (the tests' CTest properties).
# Exits 77 (skipped) where Xvfb or openbox is missing; scripts/install-deps installs them.
set -eu

wm=""
screen=1280x1024
work_area=""
while [ $# -gt 0 ]; do
    case $1 in
    --openbox) wm=openbox ;;
    --screen)
        screen=$2
        shift
        ;;
    --work-area)
        work_area=$2
        shift
        ;;
    *) break ;;
    esac
    shift
done
xprop=""
[ -z "$wm$work_area" ] || xprop=xprop
for tool in Xvfb $wm $xprop; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool not found"
        exit 77
    fi
done

work=$(mktemp -d)
xvfb_pid=""
wm_pid=""
cleanup() {
    if [ -n "$wm_pid" ]; then kill "$wm_pid" 2>/dev/null || true; fi
    if [ -n "$xvfb_pid" ]; then kill "$xvfb_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

fail() {
    echo "FAIL: $*"
    cat "$work"/*.log
    exit 1
}

# Xvfb chooses a free display and writes its number once it takes connections; it does not
# reset when a client leaves, so a program started right after another one finds it answering.
Xvfb -displayfd 3 -screen 0 "${screen}x24" -nolisten tcp -noreset 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
tries=0
until [ -s "$work/display" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 100 ] || fail "Xvfb did not start"
    sleep 0.1
done
DISPLAY=":$(cat "$work/display")"
export DISPLAY
# A runtime folder of its own, where Qt and the desktop's services keep their sockets: the one
# every program of the user shares would mix the tests that run side by side.
mkdir -m 700 "$work/runtime"
XDG_RUNTIME_DIR="$work/runtime"
export XDG_RUNTIME_DIR

if [ -n "$wm" ]; then
    # Its own configuration and cache folders, so that no user's settings move the windows.
    mkdir -p "$work/config" "$work/cache"
    XDG_CONFIG_HOME="$work/config" XDG_CACHE_HOME="$work/cache" \
        openbox --sm-disable >"$work/openbox.log" 2>&1 &
    wm_pid=$!
    # A window manager that has taken the screen names its check window on the root window.
    tries=0
    until xprop -root _NET_SUPPORTING_WM_CHECK 2>/dev/null | grep -q 'window id'; do
        tries=$((tries + 1))
        [ "$tries" -le 100 ] || fail "openbox did not take the screen"
        kill -0 "$wm_pid" 2>/dev/null || fail "openbox ended"
        sleep 0.1
    done
fi

if [ -n "$work_area" ]; then
    # Set after the window manager has written its own, as a panel's reservation changes it.
    xprop -root -f _NET_WORKAREA 32c -set _NET_WORKAREA "$(echo "$work_area" | sed 's/,/, /g')"
fi

QT_QPA_PLATFORM=xcb "$@"
