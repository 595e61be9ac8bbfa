#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the COM back end and its test for Windows with mingw-w64 and runs the test under wine,
# in a new wine prefix of its own. Exits 77 (skipped) where mingw-w64 or wine is missing.
# Usage: run-under-wine.sh SOURCE_DIR WORK_DIR
set -u
source_dir=$1
work_dir=$2
compiler=x86_64-w64-mingw32-g++

for tool in "$compiler" wine wineboot wineserver timeout; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "Skipped: $tool is not installed (scripts/install-deps installs it)."
        exit 77
    fi
done

mkdir -p "$work_dir"
exe="$work_dir/ComAutomationTest.exe"
"$compiler" -std=c++20 -O1 -Wall -Wextra -static -I"$source_dir/app" -I"$source_dir/tests/support" \
    "$source_dir/app/automation/Automation.cpp" \
    "$source_dir/app/automation/ComAutomation.cpp" \
    "$source_dir/app/automation/SheetText.cpp" \
    "$source_dir/tests/com/ComAutomationTest.cpp" \
    -lole32 -loleaut32 -luuid -o "$exe" || exit 1

export WINEPREFIX="$work_dir/wine-prefix"
export WINEARCH=win64
export WINEDEBUG=-all
# No Mono or Gecko: their install dialogs would wait for a user.
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY

make_prefix() {
    rm -rf "$WINEPREFIX"
    timeout 180 wineboot --init >"$work_dir/wineboot.log" 2>&1
}

# A first start of wine now and then fails for reasons of its own: one more try.
if ! make_prefix; then
    echo "Creating the wine prefix failed; trying once more."
    wineserver -k 2>/dev/null
    if ! make_prefix; then
        cat "$work_dir/wineboot.log"
        wineserver -k 2>/dev/null
        exit 1
    fi
fi

timeout 120 wine "$exe"
status=$?
wineserver -k 2>/dev/null
exit $status
