#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Builds the Russian locale our users have into a folder of the build, for the tests' LOCPATH,
# so that the machine's own locale configuration is left as it is.
# Usage: MakeLocale.sh FOLDER
# Exits 77 (skipped) where localedef or the locale sources are missing (Debian's locales).
set -eu
folder=$1
if ! command -v localedef >/dev/null 2>&1 || [ ! -f /usr/share/i18n/locales/ru_RU ]; then
    echo "SKIP: localedef or the ru_RU sources not found (scripts/install-deps installs locales)"
    exit 77
fi
rm -rf "$folder/ru_RU.UTF-8"
mkdir -p "$folder"
localedef -i ru_RU -f UTF-8 "$folder/ru_RU.UTF-8"
LOCPATH=$folder LC_ALL=ru_RU.UTF-8 locale charmap | grep -qx UTF-8 ||
    { echo "FAIL: the built locale does not load"; exit 1; }
echo "PASS: $folder/ru_RU.UTF-8"
