#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the Windows package with its installer, silently, in a fresh wine prefix, looks for
# the program, its Start menu entry and the .mkl file type, opens a market list with a Cyrillic
# name through the file type as a double click would, then uninstalls it and looks again: once
# per machine and once per user (/CurrentUser).
# Usage: OnXvfb.sh sh InstallerTest.sh SETUP.exe STAGE SAMPLE.mkl AUTHOR WORK
#   STAGE  the folder the package's files were staged in, which the installed folder must match
# Exits 77 (skipped) where wine, xdotool or xclip is missing.
set -eu
setup=$1
stage=$2
sample=$3
author=$4
work=$5
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-windows.sh"

for tool in wine xdotool xclip iconv; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool not found"; exit 77; }
done

fail() {
    echo "FAIL: $*"
    # What the screen showed, for the one who looks into it.
    [ -z "${DISPLAY:-}" ] || import -window root "$work/failure.png" 2>/dev/null &&
        echo "The screen at that moment: $work/failure.png"
    exit 1
}

rm -rf "$work"
mkdir -p "$work/home"
# The prefix's user folders link into HOME; the test's own keeps the caller's untouched.
export HOME="$work/home" WINEARCH=win64 WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
# A Russian Windows: wine takes its code pages (1251, 866) and its language from the locale,
# which is made for the test where the system has none.
if ! locale -a 2>/dev/null | grep -qix 'ru_RU\.utf-\{0,1\}8'; then
    command -v localedef >/dev/null 2>&1 || { echo "SKIP: no Russian locale and no localedef"; exit 77; }
    mkdir -p "$work/locale"
    localedef -i ru_RU -f UTF-8 "$work/locale/ru_RU.UTF-8" || fail "localedef failed"
    export LOCPATH="$work/locale"
fi
export LC_ALL=ru_RU.UTF-8
unset WAYLAND_DISPLAY

cleanup() {
    [ -z "${WINEPREFIX:-}" ] || wineserver -k 2>/dev/null || true
}
trap cleanup EXIT
trap 'exit 1' HUP INT TERM

[ -n "${DISPLAY:-}" ] || fail "no X display: run this test through OnXvfb.sh"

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

# The program that was just started shows the sample's players, the first and the last, as
# copied rows; then it is ended.
shows_sample() {
    window=$(program_window) || fail "$1: the program's window did not show"
    # The list is read once the window is on screen: the first tries may meet an empty grid.
    tries=0
    until copied=$(copied_row ctrl+Home) && [ "${copied#"$first"}" != "$copied" ]; do
        tries=$((tries + 1))
        [ "$tries" -lt 20 ] || fail "$1: the first player is not in the grid (copied: $copied)"
        xdotool mousemove --window "$window" 163 221 click 1
        sleep 0.5
    done
    copied=$(copied_row ctrl+End)
    [ "${copied#"$last"}" != "$copied" ] || fail "$1: the last player is not player $count (copied: $copied)"
    echo "PASS: $1 shows its $count players"
    wineserver -k 2>/dev/null || true
    timeout 60 wineserver -w || true
}

# The list at a Windows path of the prefix, which may have no folder yet.
place_sample() {
    unix=$(printf '%s' "$1" | sed 's|^C:|drive_c|; s|\\|/|g')
    mkdir -p "$WINEPREFIX/$(dirname "$unix")"
    cp "$sample" "$WINEPREFIX/$unix"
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

    cyrillic='C:\Мои документы\Рынок игроков.mkl'
    place_sample "$cyrillic"
    if [ "$mode" = AllUsers ]; then
        # A double click on a list: the shell's open command of its type.
        timeout 60 wine start "$cyrillic" || fail "wine start failed"
        shows_sample "a list with a Cyrillic name opened through its file type"
        # The Start menu's entry, then F3 and the list's name given in the open dialog.
        timeout 60 wine start "$(printf '%s' "$shortcut" | sed "s|^$WINEPREFIX/drive_c|C:|; s|/|\\\\|g")" ||
            fail "the Start menu entry did not start"
        window=$(program_window) || fail "the Start menu entry shows no window"
        sleep 1
        xdotool mousemove --window "$window" 500 400 click 1
        xdotool key F3
        # The system's open dialog, a window of the program with no name under wine.
        find_window --class '^mercat\.exe$' >/dev/null || fail "F3 shows no open dialog"
        sleep 1
        # Pasted, not typed: xdotool loses letters of a script the keyboard does not have.
        printf '%s' "$cyrillic" | xclip -selection clipboard -t UTF8_STRING
        xdotool key ctrl+v
        sleep 1
        xdotool key Return
        shows_sample "a list with a Cyrillic name chosen with F3"
    else
        # Wine 8 looks file types up under HKEY_LOCAL_MACHINE alone: a user's own is tried as
        # its command starts the program, from the command line.
        wine "$folder/Mercat.exe" "$cyrillic" >"$work/mercat.log" 2>&1 &
        shows_sample "a list with a Cyrillic name on the command line"

        deep='C:\Мои документы'
        level=1
        while [ ${#deep} -le 280 ]; do
            deep="$deep\\Папка номер $level"
            level=$((level + 1))
        done
        place_sample "$deep\\Рынок игроков.mkl"
        wine "$folder/Mercat.exe" "$deep\\Рынок игроков.mkl" >"$work/mercat.log" 2>&1 &
        shows_sample "a list at a path of more than 260 characters"

        read_only='C:\Мои документы\Только для чтения.mkl'
        place_sample "$read_only"
        timeout 60 wine attrib +r "$read_only" >/dev/null 2>&1
        timeout 60 wine attrib "$read_only" 2>/dev/null | grep -q '^ *R\|^A *R' ||
            fail "the list did not become read-only"
        wine "$folder/Mercat.exe" "$read_only" >"$work/mercat.log" 2>&1 &
        shows_sample "a read-only list"

        # A mapped network drive is a drive letter of its own to the program.
        mkdir -p "$work/share"
        cp "$sample" "$work/share/Рынок игроков.mkl"
        ln -s "$work/share" "$WINEPREFIX/dosdevices/n:"
        wine "$folder/Mercat.exe" 'N:\Рынок игроков.mkl' >"$work/mercat.log" 2>&1 &
        shows_sample "a list on a mapped drive"
    fi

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
