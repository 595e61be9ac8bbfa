# SPDX-License-Identifier: GPL-3.0-or-later
# The wine prefix of a program under wine on a test's own X display, where no other program runs,
# and finding its windows there; sourced by the test scripts.

# The first visible window that xdotool search finds with these options, other than $window,
# once it shows. A search fails when a window goes while it looks (wine makes and drops some as
# it starts): it is tried again until the window is there, for a minute at most.
find_window() {
    tries=0
    until found=$(xdotool search --onlyvisible "$@" 2>/dev/null | grep -vx "${window:-}" | head -n 1) &&
        [ -n "$found" ]; do
        tries=$((tries + 1))
        [ "$tries" -lt 600 ] || return 1
        sleep 0.1
    done
    echo "$found"
}

# The program's main window.
program_window() {
    window=""
    find_window --name '^Меркат$'
}

# A new wine prefix in the folder WORK, emptied first, with a home of its own, for a program on
# the caller's X display (OnXvfb.sh); its wine server ends with the script. $here is the folder
# of these scripts.
new_wine_prefix() {
    [ -n "${DISPLAY:-}" ] || { echo "FAIL: no X display: run this test through OnXvfb.sh"; exit 1; }
    rm -rf "$1"
    mkdir -p "$1/home"
    export HOME="$1/home" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
    export WINEPREFIX="$1/prefix"
    trap 'wineserver -k 2>/dev/null || true' EXIT
    trap 'exit 1' HUP INT TERM
    sh "$here/wine-prefixes.sh" "$WINEPREFIX" || { echo "FAIL: no wine prefix"; exit 1; }
}
