# SPDX-License-Identifier: GPL-3.0-or-later
# Finding the windows of a program under wine on a test's own X display, where no other program
# runs; sourced by the test scripts.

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
