#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Installs the build into a scratch prefix, validates the desktop entry and the AppStream
# metainfo, and asks the desktop what a .mkl file is and which program opens it.
# Usage: InstallTest.sh BUILD_DIR SCRATCH_DIR
set -eu
build=$1
scratch=$2
. "$(dirname "$0")/common.sh"
need desktop-file-validate appstreamcli update-mime-database update-desktop-database xdg-mime \
    mimetype gio

prefix="$scratch/prefix"
rm -rf "$prefix"
cmake --install "$build" --prefix "$prefix" >/dev/null || fail "cmake --install"
share="$prefix/share"
for file in bin/Mercat share/applications/$AppId.desktop share/mime/packages/$AppId.xml \
    share/metainfo/$AppId.metainfo.xml share/icons/hicolor/scalable/apps/$AppId.svg; do
    [ -s "$prefix/$file" ] || fail "$file is not installed"
done
for size in 16 22 24 32 48 64 128 256; do
    png="$share/icons/hicolor/${size}x$size/apps/$AppId.png"
    [ -s "$png" ] || fail "no ${size}x$size icon"
done

desktop="$share/applications/$AppId.desktop"
report=$(desktop-file-validate "$desktop" 2>&1) || fail "desktop-file-validate: $report"
case "$report" in
*error* | *warning*) fail "desktop-file-validate: $report" ;;
esac
grep -qx 'Exec=Mercat %f' "$desktop" || fail "the desktop entry does not start Mercat on a file"
grep -qx "MimeType=$ListType;" "$desktop" || fail "the desktop entry does not name $ListType"
appstreamcli validate --no-net "$share/metainfo/$AppId.metainfo.xml" ||
    fail "appstreamcli validate"
# The tree check also finds the desktop entry that the metainfo names as its launchable.
appstreamcli validate-tree --no-net "$prefix" || fail "appstreamcli validate-tree"

isolateDesktop "$scratch" "$share"
updateDesktopCaches "$share"
grep -qx "$ListType text/plain" "$share/mime/subclasses" || fail "$ListType is no kind of text/plain"
grep -q '<comment xml:lang="ru">Трансфер-лист Торнео</comment>' "$share/mime/$ListType.xml" ||
    fail "$ListType has no Russian comment"

list="$scratch/market.mkl"
printf 'Торнео\r\nСезон\r\n-999/\r\n' >"$list"
# With no desktop named, xdg-mime asks mimetype; GNOME's answers come from gio.
for desktopName in "" GNOME; do
    export XDG_CURRENT_DESKTOP="$desktopName"
    type=$(xdg-mime query filetype "$list")
    [ "$type" = "$ListType" ] || fail "desktop \"$desktopName\": market.mkl is \"$type\""
    program=$(xdg-mime query default "$ListType")
    [ "$program" = "$AppId.desktop" ] ||
        fail "desktop \"$desktopName\": $ListType opens with \"$program\""
done
echo "PASS: installed under $prefix"
