#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Debian package with CPack into a scratch folder and checks its control fields
# and its files.
# Usage: DebPackageTest.sh CPACK_CONFIG VERSION SCRATCH_DIR
set -eu
config=$1
version=$2
scratch=$3
. "$(dirname "$0")/common.sh"
need cpack dpkg dpkg-deb dpkg-shlibdeps file

rm -rf "$scratch"
mkdir -p "$scratch"
cpack -G DEB --config "$config" -B "$scratch" >"$scratch/cpack.log" 2>&1 ||
    { cat "$scratch/cpack.log"; fail "cpack"; }
architecture=$(dpkg --print-architecture)
deb="$scratch/mercat_${version}_$architecture.deb"
[ -f "$deb" ] || fail "cpack made $(ls "$scratch"/*.deb 2>/dev/null), not $deb"

field() {
    dpkg-deb --field "$deb" "$1"
}
[ "$(field Package)" = mercat ] || fail "package name $(field Package)"
[ "$(field Version)" = "$version" ] || fail "version $(field Version)"
[ "$(field Architecture)" = "$architecture" ] || fail "architecture $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no maintainer"
[ -n "$(field Description)" ] || fail "no description"
depends=$(field Depends)
echo "Depends: $depends"
# The libraries the program links, found by dpkg-shlibdeps, and Qt's window system plugins.
for package in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 libminizip1 zlib1g \
    qt6-qpa-plugins; do
    echo "$depends" | tr ',' '\n' | grep -q "^ *$package\( \|$\)" ||
        fail "Depends names no $package"
done

# Qt's Russian translation is built into the program: the package needs no qt6-translations-l10n.
recommends=$(field Recommends)
echo "Recommends: $recommends"
echo "$recommends" | tr ',' '\n' | grep -q "^ *qt6-translations-l10n\( \|$\)" &&
    fail "Recommends names qt6-translations-l10n, which the program does not need"

contents=$(dpkg-deb --contents "$deb" | awk '{ print $NF }')
for file in ./usr/bin/Mercat ./usr/share/applications/$AppId.desktop \
    ./usr/share/mime/packages/$AppId.xml ./usr/share/metainfo/$AppId.metainfo.xml \
    ./usr/share/icons/hicolor/scalable/apps/$AppId.svg \
    ./usr/share/icons/hicolor/48x48/apps/$AppId.png \
    ./usr/share/icons/hicolor/256x256/apps/$AppId.png ./usr/share/doc/mercat/copyright; do
    echo "$contents" | grep -qx "$file" || fail "the package holds no $file"
done
# Debian's machine-readable copyright format: the program under GPL-3+, and every licence that a
# Files paragraph names given in a paragraph of its own, with its text.
copyright=$(dpkg-deb --fsys-tarfile "$deb" | tar -xO ./usr/share/doc/mercat/copyright)
echo "$copyright" | head -n 1 |
    grep -qx 'Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' ||
    fail "the copyright file is not in Debian's machine-readable format"
echo "$copyright" | awk 'BEGIN { RS = ""; FS = "\n" }
    $1 == "Files: *" { found = 1; if ($0 !~ /\nLicense: GPL-3\+(\n|$)/) wrong = 1 }
    END { exit !found || wrong }' ||
    fail "the copyright file's Files: * paragraph is not under GPL-3+"
unexplained=$(echo "$copyright" | awk 'BEGIN { RS = ""; FS = "\n" }
    $1 ~ /^Files:/ { for (i = 2; i <= NF; i++) if (sub(/^License: /, "", $i)) {
        n = split($i, names, / (and|or) /); for (j = 1; j <= n; j++) used[names[j]] = 1 } }
    $1 ~ /^License: / && NF > 1 && $2 ~ /^ / { sub(/^License: /, "", $1); given[$1] = 1 }
    END { for (name in used) if (!(name in given)) print name }')
[ -z "$unexplained" ] || fail "the copyright file gives no text for: $unexplained"
# Only the program and its desktop files: no test, tool or build leftovers.
stray=$(echo "$contents" | grep -v '/$' | grep -v -e '^./usr/bin/Mercat$' -e '^./usr/share/' || true)
[ -z "$stray" ] || fail "the package also holds: $stray"
dpkg-deb --contents "$deb" | awk '$2 != "root/root" { print; bad = 1 } END { exit bad }' ||
    fail "files not owned by root"
echo "PASS: $deb"
