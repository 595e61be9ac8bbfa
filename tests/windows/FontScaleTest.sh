#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the packaged program under wine, with the bitmap "MS Sans Serif" of Windows (wine's, from
# fonts-wine), at 96, 120, 144 and 192 DPI, and measures the label "Здоровье" on its picture: its text must grow with the scale, as a
# TrueType face does, not in the steps of a bitmap font.
# Usage: OnXvfb.sh sh FontScaleTest.sh STAGE/Mercat.exe WORK
# Exits 77 (skipped) where wine, fonts-wine, xdotool or ImageMagick is missing.
set -eu
program=$1
work=$2
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-windows.sh"

for tool in wine xdotool import convert; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool not found"; exit 77; }
done
new_wine_prefix "$work"
# Windows' own bitmap "MS Sans Serif" in the system's font folder, as every Windows has it.
fonts=/usr/share/wine/fonts
[ -f "$fonts/sserife.fon" ] || { echo "SKIP: no $fonts/sserife.fon (fonts-wine)"; exit 77; }
cp "$fonts"/sserife*.fon "$fonts/ms_sans_serif.ttf" "$WINEPREFIX/drive_c/windows/Fonts/"

# The width of the label's text in pixels: its dark pixels in the label's place, 64 x 14 at
# 96 DPI from the client area's 446, 104, scaled.
text_width() {
    scale=$1
    x=$((446 * scale / 100))
    y=$((100 * scale / 100))
    size="$((100 * scale / 100))x$((20 * scale / 100))"
    convert "$2" -crop "$size+$x+$y" +repage -threshold 50% -negate -trim -format '%w' info:
}

base=""
for dpi in 96 120 144 192; do
    wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
    timeout 60 wineserver -w || true
    wine "$program" >"$work/mercat.log" 2>&1 &
    window=$(program_window) || { echo "FAIL: at $dpi DPI the window did not show"; exit 1; }
    sleep 3
    import -window "$window" "$work/$dpi.png"
    wineserver -k 2>/dev/null || true
    timeout 60 wineserver -w || true
    scale=$((dpi * 100 / 96))
    width=$(text_width "$scale" "$work/$dpi.png")
    [ -n "$base" ] || base=$width
    expected=$((base * scale / 100))
    echo "$dpi DPI: \"Здоровье\" is $width pixels wide ($expected expected)"
    # A pixel or two of rounding and hinting; a bitmap font's step is a fifth and more.
    if [ "$width" -lt $((expected * 92 / 100)) ] || [ "$width" -gt $((expected * 108 / 100 + 2)) ]; then
        echo "FAIL: at $dpi DPI the text does not grow with the scale (picture $work/$dpi.png)"
        exit 1
    fi
done
echo "PASS: the window's text grows with the scale"
