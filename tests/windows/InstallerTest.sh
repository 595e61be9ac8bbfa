#!/bin/sh
# Installs the Windows package with its installer, silently, in a fresh wine prefix, looks for
# the program, its Start menu entry and the .mkl file type, opens a market list with a Cyrillic
# name through the file type as a double click would, then uninstalls it and looks again: once
# per machine and once per user (/CurrentUser).
# Usage: InstallerTest.sh SETUP.exe STAGE SAMPLE.mkl AUTHOR WORK
#   STAGE  the folder the package's files were staged in, which the installed folder must match
# Exits 77 (skipped) where wine, Xvfb, xdotool or xclip is missing.
set -eu
setup=$1
stage=$2
sample=$3
author=$4
work=$5
here=$(cd "$(dirname "$0")" && pwd)

for tool in wine Xvfb xdotool xclip iconv; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool not found"; exit 77; }
done

rm -rf "$work"
mkdir -p "$work/home"
# The prefix's user folders link into HOME; the test's own keeps the caller's untouched.
export HOME="$work/home" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# Cyrillic names on wine's command line and in what reg writes.
export LC_ALL=C.UTF-8
unset WAYLAND_DISPLAY

xvfb_pid=""
cleanup() {
    [ -z "${WINEPREFIX:-}" ] || wineserver -k 2>/dev/null || true
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

fail() {
    echo "FAIL: $*"
    exit 1
}

# The X server of this test alone, on a display it chose free.
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" 2>"$work/xvfb.log" &
xvfb_pid=$!
tries=0
until [ -s "$work/display" ]; do
    tries=$((tries + 1))
    [ "$tries" -le 100 ] || { cat "$work/xvfb.log"; fail "Xvfb did not start"; }
    sleep 0.1
done
DISPLAY=":$(cat "$work/display")"
export DISPLAY

# The first and the last player of the sample as a copied row begins: number, position, name.
players=$(iconv -f WINDOWS-1251 -t UTF-8 "$sample" | tr -d '\r' | sed -n '3,$p' | sed '/^-999\/$/,$d')
count=$(printf '%s\n' "$players" | wc -l)
first=$(printf '%s\n' "$players" | head -n 1 | awk -F/ '{ printf "1\t%s\t%s\t", $5, $2 }')
last=$(printf '%s\n' "$players" | tail -n 1 | awk -F/ -v n="$count" '{ printf "%d\t%s\t%s\t", n, $5, $2 }')

# The registry key as reg exports it, in UTF-8; empty when the key is not there.
key() {
    rm -f "$work/key.reg"
    timeout 60 wine reg export "$1" "$work/key.reg" /y >/dev/null 2>&1 || true
    [ -f "$work/key.reg" ] && iconv -f UTF-16 -t UTF-8 "$work/key.reg" | tr -d '\r'
    return 0
}

# Says what is wrong unless the key holds the line.
has_line() {
    printf '%s\n' "$1" | grep -qxF "$2" || { printf '%s\n' "$1"; fail "$3"; }
}

# The row Ctrl+W copies from the program's grid, as another program reads the clipboard.
copied_row() {
    xdotool key "$1"
    sleep 0.3
    xdotool key ctrl+w
    sleep 0.3
    timeout 10 xclip -o -selection clipboard 2>/dev/null || true
}

for mode in AllUsers CurrentUser; do
    echo "--- installed for $mode"
    WINEPREFIX="$work/$mode"
    export WINEPREFIX
    sh "$here/wine-prefixes.sh" "$WINEPREFIX" || fail "no wine prefix"
    user_dir="$WINEPREFIX/drive_c/users/$(id -un)"
    if [ "$mode" = AllUsers ]; then
        root='HKEY_LOCAL_MACHINE\Software'
        folder="$WINEPREFIX/drive_c/Program Files/Меркат"
        windows_folder='C:\\Program Files\\Меркат'
        shortcut="$WINEPREFIX/drive_c/ProgramData/Microsoft/Windows/Start Menu/Programs/Меркат.lnk"
        option=""
    else
        root='HKEY_CURRENT_USER\Software'
        folder="$user_dir/AppData/Local/Programs/Меркат"
        windows_folder="C:\\\\users\\\\$(id -un)\\\\AppData\\\\Local\\\\Programs\\\\Меркат"
        shortcut="$user_dir/AppData/Roaming/Microsoft/Windows/Start Menu/Programs/Меркат.lnk"
        option=/CurrentUser
    fi
    # Another program's claim on .mkl, which the uninstaller must leave alone.
    timeout 60 wine reg add "$root\\Classes\\.mkl\\OpenWithProgids" /v Other.mkl /t REG_SZ /d "" /f \
        >/dev/null 2>&1 || fail "reg add failed"

    timeout 120 wine "$setup" /S $option || fail "the installer failed"
    timeout 60 wineserver -w

    # The installed folder holds the package's files and the uninstaller, nothing more or less.
    [ -d "$folder" ] || fail "no folder $folder"
    (cd "$stage" && find . -type f && echo ./Uninstall.exe) | sort >"$work/expected-files"
    (cd "$folder" && find . -type f) | sort >"$work/installed-files"
    diff "$work/expected-files" "$work/installed-files" || fail "the installed files differ from the package's"
    [ -f "$shortcut" ] || fail "no Start menu entry $shortcut"

    text=$(key "$root\\Classes\\.mkl")
    has_line "$text" '@="Mercat.mkl"' ".mkl is not the program's file type"
    has_line "$text" '"Other.mkl"=""' "another program's claim on .mkl is gone"
    text=$(key "$root\\Classes\\Mercat.mkl")
    has_line "$text" '@="Трансфер-лист Торнео"' "the file type has no name"
    has_line "$text" "@=\"\\\"$windows_folder\\\\Mercat.exe\\\" \\\"%1\\\"\"" "no open command"
    has_line "$text" "@=\"$windows_folder\\\\Mercat.exe,0\"" "no icon for the file type"
    text=$(key "$root\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Mercat")
    has_line "$text" '"DisplayName"="Меркат"' "no entry in Programs and Features"
    has_line "$text" '"DisplayVersion"="4.3"' "no version in Programs and Features"
    has_line "$text" "\"Publisher\"=\"$author\"" "the publisher is not the author"
    printf '%s\n' "$text" | grep -q '^"EstimatedSize"=dword:' || fail "no size in Programs and Features"

    # A double click on a list: the shell's open command of its type. Wine 8 looks file types
    # up under HKEY_LOCAL_MACHINE alone, so a user's own is started as its command says.
    mkdir -p "$WINEPREFIX/drive_c/Мои документы"
    cp "$sample" "$WINEPREFIX/drive_c/Мои документы/Рынок игроков.mkl"
    if [ "$mode" = AllUsers ]; then
        timeout 60 wine start 'C:\Мои документы\Рынок игроков.mkl' || fail "wine start failed"
    else
        wine "$folder/Mercat.exe" 'C:\Мои документы\Рынок игроков.mkl' >"$work/mercat.log" 2>&1 &
    fi
    window=$(timeout 60 xdotool search --sync --onlyvisible --name '^Меркат$' | head -n 1) ||
        fail "the program's window did not show"
    # The list is read once the window is on screen: the first tries may meet an empty grid.
    tries=0
    until copied=$(copied_row ctrl+Home) && [ "${copied#"$first"}" != "$copied" ]; do
        tries=$((tries + 1))
        [ "$tries" -lt 20 ] || fail "the first player is not in the grid (copied: $copied)"
        xdotool mousemove --window "$window" 163 221 click 1
        sleep 0.5
    done
    copied=$(copied_row ctrl+End)
    [ "${copied#"$last"}" != "$copied" ] || fail "the last player is not player $count (copied: $copied)"
    echo "PASS: the list with a Cyrillic name shows its $count players"
    wineserver -k 2>/dev/null || true
    timeout 60 wineserver -w || true

    # A file of the user's own in the program's folder stays, and so does the folder.
    [ "$mode" = CurrentUser ] && echo notes >"$folder/Мои заметки.txt"

    # The uninstaller as Programs and Features starts it; it goes on from a copy of its own.
    timeout 120 wine "$folder/Uninstall.exe" /$mode /S || fail "the uninstaller failed"
    timeout 60 wineserver -w
    if [ "$mode" = CurrentUser ]; then
        [ "$(cd "$folder" && find . | sort | tr '\n' ' ')" = ". ./Мои заметки.txt " ] ||
            fail "the folder holds more or less than the user's file: $(cd "$folder" && find .)"
    else
        [ ! -e "$folder" ] || fail "$folder is left: $(cd "$folder" && find .)"
    fi
    [ ! -e "$shortcut" ] || fail "the Start menu entry is left"
    [ -z "$(key "$root\\Classes\\Mercat.mkl")" ] || fail "the file type is left"
    [ -z "$(key "$root\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\Mercat")" ] ||
        fail "the entry in Programs and Features is left"
    text=$(key "$root\\Classes\\.mkl")
    printf '%s\n' "$text" | grep -q '^@=' && fail ".mkl still names a file type"
    has_line "$text" '"Other.mkl"=""' "another program's claim on .mkl went with the program"
    [ -f "$WINEPREFIX/drive_c/Мои документы/Рынок игроков.mkl" ] || fail "the user's list went too"
    echo "PASS: the uninstaller removed the program, its entry and its file type, and only them"
    wineserver -k 2>/dev/null || true
done
