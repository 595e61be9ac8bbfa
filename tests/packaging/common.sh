# SPDX-License-Identifier: GPL-3.0-or-later
# Shared by the packaging tests: skipping, failing, and a desktop that sees only the files under test.

fail() {
    echo "FAIL: $*"
    exit 1
}

# Skips the test (CTest's code 77) when a tool that it needs is not installed.
need() {
    for tool in "$@"; do
        command -v "$tool" >/dev/null 2>&1 ||
            { echo "SKIP: $tool is not installed (scripts/install-deps installs it)"; exit 77; }
    done
}

# A fresh home and configuration under $1, and XDG_DATA_DIRS set to $2 alone, so that neither
# this machine's desktop nor its installed programs answer in place of the files under test.
isolateDesktop() {
    rm -rf "$1/home" "$1/xdg"
    mkdir -p "$1/home" "$1/xdg"
    export HOME="$1/home" XDG_DATA_HOME="$1/home/.local/share" XDG_CONFIG_HOME="$1/home/.config"
    export XDG_CONFIG_DIRS="$1/xdg" XDG_DATA_DIRS="$2"
    unset XDG_CURRENT_DESKTOP DESKTOP_SESSION KDE_FULL_SESSION KDE_SESSION_VERSION \
        GNOME_DESKTOP_SESSION_ID MATE_DESKTOP_SESSION_ID XDG_MENU_PREFIX
}

# Makes the desktop's caches of the MIME types and of the programs for them under share dir $1,
# as dpkg's triggers do when the package is installed.
updateDesktopCaches() {
    update-mime-database "$1/mime" || fail "update-mime-database $1/mime"
    update-desktop-database "$1/applications" || fail "update-desktop-database $1/applications"
}

AppId=org.example.Mercat
ListType=application/x-torneo-market-list
