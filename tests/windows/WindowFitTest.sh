#!/bin/sh
# SPDX-License-Identifier: GPL-3.0-or-later
# Starts the packaged program under wine on the sample list at a DPI on this X server's screen,
# gives the grid the focus and moves the current cell with an arrow key, and keeps a picture of
# the screen: the window must be as wide as designed, wholly on the screen with its status bar.
# Usage: OnXvfb.sh --screen WxH sh WindowFitTest.sh STAGE/Mercat.exe SAMPLE.mkl DPI WORK
# Exits 77 (skipped) where wine, xdotool or ImageMagick is missing.
set -eu
program=$1
sample=$2
dpi=$3
work=$4
here=$(cd "$(dirname "$0")" && pwd)
. "$here/wine-windows.sh"

for tool in wine xdotool import convert xdpyinfo; do
    command -v "$tool" >/dev/null 2>&1 || { echo "SKIP: $tool not found"; exit 77; }
done
new_wine_prefix "$work"
wine reg add 'HKCU\Control Panel\Desktop' /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1
timeout 60 wineserver -w || true

screen=$(xdpyinfo | sed -n 's/^ *dimensions: *\([0-9]*x[0-9]*\) pixels.*/\1/p')
screen_width=${screen%x*}
screen_height=${screen#*x}
scale=$((dpi * 100 / 96))
picture="$(dirname "$work")/wine-$screen-${dpi}dpi.png"

wine "$program" "$(winepath -w "$sample")" >"$work/mercat.log" 2>&1 &
window=$(program_window) || { echo "FAIL: the window did not show"; exit 1; }
sleep 3
# A press on the second player's name, then the arrow down: the current cell is the third row's.
xdotool mousemove --window "$window" $((100 * scale / 100)) $((242 * scale / 100)) click 1
sleep 0.5
xdotool key --window "$window" Down
sleep 1
eval "$(xdotool getwindowgeometry --shell "$window")"
import -window root "$picture"
echo "$dpi DPI on $screen: client area ${WIDTH}x$HEIGHT at $X,$Y (picture $picture)"

expected_width=$(((1042 * scale + 50) / 100))
[ "$WIDTH" -ge $((expected_width - 1)) ] && [ "$WIDTH" -le $((expected_width + 1)) ] ||
    { echo "FAIL: the window is $WIDTH pixels wide, not $expected_width"; exit 1; }
[ "$X" -ge 0 ] && [ "$Y" -ge 0 ] && [ $((X + WIDTH)) -le "$screen_width" ] &&
    [ $((Y + HEIGHT)) -le "$screen_height" ] ||
    { echo "FAIL: the window's client area crosses the screen's edge"; exit 1; }
# The status bar along the client area's bottom: button-face panels with their text, where the
# screen around the window is black.
bar_height=$((19 * scale / 100))
bar="${WIDTH}x$bar_height+$X+$((Y + HEIGHT - bar_height))"
light=$(convert "$picture" -crop "$bar" +repage -colorspace Gray -format '%[fx:mean>0.6]' info:)
dark=$(convert "$picture" -crop "$bar" +repage -colorspace Gray -threshold 40% -negate \
    -format '%[fx:int(mean*w*h)]' info:)
[ "$light" = 1 ] && [ "$dark" -gt 50 ] ||
    { echo "FAIL: no status bar at the window's bottom ($light light, $dark dark pixels)"; exit 1; }
echo "PASS: the window fits the screen with its status bar"
