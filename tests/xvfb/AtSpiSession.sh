#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Runs a command on a D-Bus of its own, where the accessibility bus that screen readers
# listen on starts when asked for, with Qt's accessibility on as if a screen reader ran. Run it
# under OnXvfb.sh: the bus is announced on the X display.
# Usage: AtSpiSession.sh COMMAND [ARGUMENTS...]
# Exits 77 (skipped) where D-Bus, the accessibility bus or Debian's pyatspi is missing;
# scripts/install-deps installs them.
set -eu

if ! command -v dbus-run-session >/dev/null 2>&1; then
    echo "SKIP: dbus-run-session not found"
    exit 77
fi
if [ ! -x /usr/libexec/at-spi-bus-launcher ]; then
    echo "SKIP: the accessibility bus (at-spi2-core) is not installed"
    exit 77
fi
# pyatspi is Debian's, for Debian's Python: a Python of its own earlier on PATH lacks it.
if ! /usr/bin/python3 -c 'import pyatspi' 2>/dev/null; then
    echo "SKIP: python3-pyatspi not found"
    exit 77
fi

# The buses' sockets and the session's files in a folder of this run, so that runs side by side
# do not meet.
runtime=$(mktemp -d)
trap 'rm -rf "$runtime"' EXIT
trap 'exit 1' HUP INT TERM
chmod 700 "$runtime"
export XDG_RUNTIME_DIR="$runtime"
export QT_LINUX_ACCESSIBILITY_ALWAYS_ON=1
status=0
dbus-run-session -- "$@" || status=$?
exit "$status"
