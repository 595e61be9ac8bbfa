#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Makes new wine prefixes, side by side, for the Windows tests: every run starts from scratch;
# with --remove, removes the folder that holds them once their wine servers have ended.
# Usage: wine-prefixes.sh PREFIX ...
#        wine-prefixes.sh --remove FOLDER PREFIX ...
set -u
export WINEARCH=win64
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

make_prefix() {
    WINEPREFIX=$1
    export WINEPREFIX
    rm -rf "$WINEPREFIX"
    mkdir -p "$(dirname "$WINEPREFIX")"
    timeout 180 wineboot --init >"$WINEPREFIX.log" 2>&1 && timeout 60 wineserver -w
}

if [ "${1:-}" = --remove ]; then
    folder=$2
    shift 2
    for prefix in "$@"; do
        [ -d "$prefix" ] || continue
        # A wine server still writing its registry would put files back into the folder.
        WINEPREFIX=$prefix timeout 60 wineserver -w 2>/dev/null ||
            WINEPREFIX=$prefix wineserver -k 2>/dev/null
    done
    rm -rf "$folder"
    exit
fi

status=0
pids=""
for prefix in "$@"; do
    (
        # A first start of wine now and then fails for reasons of its own: one more try.
        make_prefix "$prefix" || { wineserver -k 2>/dev/null; make_prefix "$prefix"; } ||
            { cat "$prefix.log"; exit 1; }
    ) &
    pids="$pids $!"
done
for pid in $pids; do
    wait "$pid" || status=1
done
exit $status
