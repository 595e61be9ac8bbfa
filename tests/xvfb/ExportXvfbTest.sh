#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Exports from the real program on an X server (run it through OnXvfb.sh): 200 000 players under
# a file size limit of 1 MB, where the program must say so, live on and leave no workbook behind;
# then a million players stopped by SIGTERM midway, which must leave no broken workbook; then a
# small list handed to an xdg-open that runs on, and F10 at once: the program ends without a
# warning and xdg-open runs to its end; then two programs exporting 100 000 players each into
# one folder within the same second: both hand over their workbooks.
# Usage: ExportXvfbTest.sh PROGRAM GENERATOR
set -eu
program=$1
generator=$2

for tool in xdotool prlimit; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "SKIP: $tool is not installed (scripts/install-deps installs it)"
        exit 77
    fi
done

work=$(mktemp -d)
app=""
cleanup() {
    if [ -n "$app" ]; then kill "$app" 2>/dev/null || true; fi
    rm -rf "$work"
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM
fail() {
    echo "FAIL: $*"
    exit 1
}

"$generator" --players 200000 --seed 1 "$work/list.mkl" >/dev/null
"$generator" --players 1000000 --seed 1 "$work/large.mkl" >/dev/null
# A desktop whose program for workbooks is registered and records what it is handed.
mkdir "$work/bin" "$work/tmp"
printf '#!/bin/sh\necho calc.desktop\n' >"$work/bin/xdg-mime"
printf '#!/bin/sh\necho "$1" >>"%s/opened"\n' "$work" >"$work/bin/xdg-open"
chmod +x "$work/bin/xdg-mime" "$work/bin/xdg-open"

# Runs COMMAND every tenth of a second until it succeeds; fails with WHAT after TRIES tries.
wait_until() {
    tries=$1
    what=$2
    shift 2
    until "$@"; do
        tries=$((tries - 1))
        [ "$tries" -gt 0 ] || fail "$what"
        sleep 0.1
    done
}
# The windows of the program that are on screen; one more once the message box shows.
windows() {
    xdotool search --onlyvisible --pid "$app" 2>/dev/null || true
}
# F10 in the main window: the program ends, with status 0.
end_with_f10() {
    xdotool windowfocus --sync "$window"
    xdotool key F10
    status=0
    wait "$app" || status=$?
    app=""
    [ "$status" -eq 0 ] || fail "the program ended with status $status"
}
window_shown() {
    [ -n "$(windows)" ]
}
# Waits for the main window, lets the list load and presses F8.
export_list() {
    wait_until 300 "the window did not appear" window_shown
    window=$(windows | head -n 1)
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    sleep 1
    xdotool key --window "$window" F8
}

PATH="$work/bin:$PATH" TMPDIR="$work/tmp" prlimit --fsize=1000000 -- "$program" "$work/list.mkl" &
app=$!
export_list

tries=0
until [ "$(windows | wc -l)" -ge 2 ]; do
    kill -0 "$app" 2>/dev/null || fail "the program died during the export"
    tries=$((tries + 1))
    [ "$tries" -lt 600 ] || fail "no message after 60 s"
    sleep 0.1
done
kill -0 "$app" 2>/dev/null || fail "the program died"
[ ! -e "$work/opened" ] || fail "a workbook was handed over: $(cat "$work/opened")"
left=$(ls -A "$work/tmp" | grep '^Mercat' || true)
[ -z "$left" ] || fail "left in the temporary folder: $left"

# The message box goes with Enter, and the program ends with F10 as usual.
box=$(windows | grep -vx "$window" | head -n 1)
xdotool windowfocus --sync "$box"
xdotool key Return
sleep 0.5
end_with_f10
echo "PASS: a message, the program alive, nothing left in the temporary folder"

PATH="$work/bin:$PATH" TMPDIR="$work/tmp" "$program" "$work/large.mkl" &
app=$!
export_list
sleep 1.5
kill -TERM "$app"
wait "$app" || true
app=""
# A workbook that is there is whole: the export may have ended before the signal came.
for workbook in "$work"/tmp/Mercat-*.xlsx; do
    [ -e "$workbook" ] || continue
    python3 -m zipfile -t "$workbook" >/dev/null || fail "a broken workbook: $workbook"
done
echo "PASS: SIGTERM during an export left no broken workbook: $(ls "$work/tmp" | grep -c '^Mercat' || true) file(s)"

# An xdg-open that runs the spreadsheet program itself, until it is closed.
mkdir "$work/staying"
printf '#!/bin/sh\necho "$1" >>"%s/shown"\nsleep 3\necho "$1" >>"%s/closed"\n' "$work" "$work" \
    >"$work/staying/xdg-open"
cp "$work/bin/xdg-mime" "$work/staying/"
chmod +x "$work/staying/xdg-open"
"$generator" --players 100 --seed 1 "$work/small.mkl" >/dev/null
PATH="$work/staying:$PATH" TMPDIR="$work/tmp" "$program" "$work/small.mkl" 2>"$work/stderr" &
app=$!
export_list
wait_until 300 "the workbook was not handed over" test -e "$work/shown"
kill -0 "$app" 2>/dev/null || fail "the program died: $(cat "$work/stderr")"
end_with_f10
! grep -q "QProcess" "$work/stderr" || fail "at exit: $(cat "$work/stderr")"
wait_until 100 "xdg-open ended with the program" test -e "$work/closed"
echo "PASS: the program ended at once and quietly, xdg-open ran on"

# Two programs on one temporary folder, F8 in both at the start of a second.
rm -rf "$work/tmp" "$work/opened"
mkdir "$work/tmp"
"$generator" --players 100000 --seed 1 "$work/hundred.mkl" >/dev/null
PATH="$work/bin:$PATH" TMPDIR="$work/tmp" "$program" "$work/hundred.mkl" 2>"$work/stderr" &
app=$!
PATH="$work/bin:$PATH" TMPDIR="$work/tmp" "$program" "$work/hundred.mkl" 2>"$work/stderr2" &
other=$!
wait_until 300 "the first window did not appear" window_shown
first=$(windows | head -n 1)
first_app=$app
app=$other
wait_until 300 "the second window did not appear" window_shown
second=$(windows | head -n 1)
sleep 2
python3 -c 'import time; time.sleep(1.05 - time.time() % 1)'
for window in "$first" "$second"; do
    xdotool windowfocus --sync "$window" 2>/dev/null || true
    xdotool key --window "$window" F8
done
two_opened() {
    [ "$(cat "$work/opened" 2>/dev/null | wc -l)" -ge 2 ]
}
wait_until 300 "two workbooks were not handed over" two_opened
[ "$(sort -u "$work/opened" | wc -l)" -eq 2 ] || fail "one workbook handed over twice"
[ "$(windows | wc -l)" -eq 1 ] || fail "the second program showed a message"
end_with_f10
app=$first_app
window=$first
[ "$(windows | wc -l)" -eq 1 ] || fail "the first program showed a message"
end_with_f10
while read -r workbook; do
    python3 -m zipfile -t "$workbook" >/dev/null || fail "a broken workbook: $workbook"
done <"$work/opened"
echo "PASS: two exports in one second handed over $(xargs -n 1 basename <"$work/opened" | tr '\n' ' ')"
