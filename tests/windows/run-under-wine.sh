#!/bin/sh
# Builds the Windows version of the input file functions with mingw-w64 and runs its test under
# wine, in a wine prefix of its own. Exits 77 (skipped) where mingw-w64 or wine is missing.
# Usage: run-under-wine.sh SOURCE_DIR WORK_DIR
set -u
source_dir=$1
work_dir=$2
compiler=x86_64-w64-mingw32-g++
command -v "$compiler" >/dev/null 2>&1 || { echo "Skipped: no $compiler."; exit 77; }

mkdir -p "$work_dir"
exe="$work_dir/InputFileWindowsTest.exe"
"$compiler" -std=c++20 -O1 -Wall -Wextra -Werror -static -I"$source_dir/app/Main" \
    "$source_dir/app/Main/InputFileWindows.cpp" \
    "$source_dir/tests/windows/InputFileWindowsTest.cpp" -o "$exe" || exit 1

command -v wine >/dev/null 2>&1 || { echo "Built; not run: no wine."; exit 77; }
export WINEPREFIX="$work_dir/wine-prefix" WINEARCH=win64 WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
unset DISPLAY WAYLAND_DISPLAY
# A first start of wine now and then fails for reasons of its own: one more try.
timeout 180 wine "$exe" || { wineserver -k 2>/dev/null; timeout 180 wine "$exe"; }
status=$?
wineserver -k 2>/dev/null
exit $status
