#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Windows version of the input file functions with mingw-w64 and runs its test under
# wine, in a wine prefix of its own. Exits 77 (skipped) where mingw-w64 or wine is missing.
# The test runs as an ordinary user, for whom a file without read permission stays closed: as
# root it runs as the user nobody (setpriv, from util-linux).
# Usage: run-under-wine.sh SOURCE_DIR WORK_DIR
set -u
source_dir=$1
work_dir=$2
compiler=x86_64-w64-mingw32-g++
command -v "$compiler" >/dev/null 2>&1 || { echo "Skipped: no $compiler."; exit 77; }

rm -rf "$work_dir"
mkdir -p "$work_dir"
exe="$work_dir/InputFileWindowsTest.exe"
"$compiler" -std=c++20 -O1 -Wall -Wextra -Werror -static -I"$source_dir/app" \
    "$source_dir/app/platform/InputFileWindows.cpp" \
    "$source_dir/tests/windows/InputFileWindowsTest.cpp" -o "$exe" || exit 1

command -v wine >/dev/null 2>&1 || { echo "Built; not run: no wine."; exit 77; }
as_user=""
if [ "$(id -u)" -eq 0 ] && command -v setpriv >/dev/null 2>&1 && id nobody >/dev/null 2>&1; then
    as_user="setpriv --reuid=nobody --regid=$(id -g nobody) --clear-groups"
    chown -R nobody "$work_dir"
    # The folders above the work folder must let that user through.
    dir=$work_dir
    while [ "$dir" != / ]; do
        dir=$(dirname "$dir")
        [ -x "$dir" ] || { echo "Skipped: nobody cannot reach $work_dir."; exit 77; }
    done
fi
# An ASCII name: the argument comes through the ANSI code page.
unreadable="$work_dir/closed list.mkl"
printf 'line 1\r\nline 2\r\n-999/\r\n' >"$unreadable"
chmod 000 "$unreadable"
[ -n "$as_user" ] && chown nobody "$unreadable"

run() {
    # shellcheck disable=SC2086
    timeout 180 env HOME="$work_dir" WINEPREFIX="$work_dir/wine-prefix" WINEARCH=win64 WINEDEBUG=-all \
        WINEDLLOVERRIDES="mscoree,mshtml=" $as_user "$@"
}
unset DISPLAY WAYLAND_DISPLAY
# Root reads any file: then there is none to try.
argument=""
if [ -n "$as_user" ] || [ "$(id -u)" -ne 0 ]; then
    argument=$(run winepath -w "$unreadable" 2>/dev/null)
fi
# A first start of wine now and then fails for reasons of its own: one more try.
run wine "$exe" ${argument:+"$argument"} ||
    { run wineserver -k 2>/dev/null; run wine "$exe" ${argument:+"$argument"}; }
status=$?
run wineserver -k 2>/dev/null
rm -rf "$work_dir/wine-prefix"
exit $status
