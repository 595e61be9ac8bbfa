#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the built program on the sample list, presses F2 and takes a picture.
# Usage: tests/OnXvfb.sh SmokeTest.sh PROGRAM SAMPLE OUTPUT.png
set -eu
program=$1
sample=$2
output=$3
here=$(cd "$(dirname "$0")" && pwd)

for tool in xdotool import identify; do
  if ! command -v "$tool" >/dev/null 2>&1; then
    echo "SKIP: $tool is not installed (scripts/install-deps installs it)"
    exit 77
  fi
done

rm -f "$output"
"$here/../../scripts/screenshot" --display "$program" "$output" "$sample" F2
size=$(identify -format '%wx%h' "$output")
[ "$size" = "1042x788" ] || { echo "FAIL: window picture is $size, not 1042x788"; exit 1; }
colours=$(identify -format '%k' "$output")
[ "$colours" -gt 100 ] || { echo "FAIL: the picture holds only $colours colours"; exit 1; }
echo "PASS: $output"
