#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Copies a player row with Ctrl+W in the real program on a virtual X server, then reads the
# clipboard back from another process, as a spreadsheet that pastes it would.
# With --windows-1251-name the list is named in Windows-1251 bytes, as a Windows archive
# unpacks on Linux.
# Usage: tests/OnXvfb.sh ClipboardXvfbTest.sh PATH-TO-Mercat [--windows-1251-name]
# Exits 77 (skipped) where xdotool or xclip is missing; scripts/install-deps installs them.
set -eu

program=$1
list_name=market.mkl

for tool in xdotool xclip iconv; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool not found"
        exit 77
    fi
done

work=$(mktemp -d)
if [ "${2:-}" = --windows-1251-name ]; then
    list_name=$(printf 'Рынок.mkl' | iconv -f UTF-8 -t WINDOWS-1251)
fi
mercat_pid=""
cleanup() {
    if [ -n "$mercat_pid" ]; then kill "$mercat_pid" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

fail() {
    echo "FAIL: $*"
    for log in "$work"/*.log; do
        [ -s "$log" ] && { echo "--- $(basename "$log")"; cat "$log"; }
    done
    exit 1
}

# The market list as the game writes it: Windows-1251, lines ending in CR LF.
printf '%s\r\n' \
    'Торнео' \
    'Сезон 27, тур 14' \
    '100001/Иван Петров/Россия/Зенит/ЦП/24/60/35/70/95/120/2500/25/10/10/10/10/10/10/10/10/10/5' \
    '100002/Пауло Силва/Бразилия/Сантос/ЛФ/27/75/48/81/90/0/4100/10/10/22/10/10/10/10/10/10/31/12' \
    '-999/' | iconv -f UTF-8 -t WINDOWS-1251 >"$work/$list_name"

"$program" "$work/$list_name" >"$work/mercat.log" 2>&1 &
mercat_pid=$!
window=$(timeout 20 xdotool search --sync --onlyvisible --pid "$mercat_pid" --name 'Меркат' |
    head -n 1) || fail "the main window did not show"

# The second player's name cell: the grid stands at 17, 190; the header and each row take 20
# pixels and a grid line.
expected=$(printf '2\tЛФ\tПауло Силва\t\tБразилия\tСантос\t27\t75\t81\t90\tр22ф31\t4100\t48\t12\t.')
expected=${expected%.}
printf '%s' "$expected" >"$work/expected"

# The list is read just after the window shows, so the first try may meet an empty grid.
tries=0
while :; do
    xdotool mousemove --window "$window" 163 241 click 1
    xdotool key ctrl+w
    timeout 10 xclip -o -selection clipboard >"$work/copied" 2>"$work/xclip.log" || true
    cmp -s "$work/expected" "$work/copied" && break
    tries=$((tries + 1))
    if [ "$tries" -ge 10 ]; then
        echo "expected:"
        od -c "$work/expected"
        echo "copied:"
        od -c "$work/copied"
        fail "the clipboard does not hold the copied row"
    fi
    sleep 0.5
done

# F10 ends the program with status 0; in the sanitizer build its leak check runs at that end.
xdotool key F10
tries=0
while kill -0 "$mercat_pid" 2>/dev/null; do
    tries=$((tries + 1))
    [ "$tries" -le 40 ] || fail "the program still runs 10 s after F10"
    sleep 0.25
done
status=0
wait "$mercat_pid" || status=$?
mercat_pid=""
[ "$status" -eq 0 ] || fail "F10 ended the program with status $status"
echo "PASS: the row read back through xclip, and F10 ended the program"
