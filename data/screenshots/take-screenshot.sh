#!/bin/sh
# Re-takes main-window.png from a built Quorvel under Xvfb and a plain window
# manager. Needs xvfb, xdotool, x11-utils, imagemagick and openbox; run it as
#   data/screenshots/take-screenshot.sh build/src/quorvel
set -eu
if [ -z "${QUORVEL_SCREENSHOT_DISPLAY:-}" ]; then
    program=$(realpath "$1")
    out=$(dirname "$(realpath "$0")")/main-window.png
    QUORVEL_SCREENSHOT_DISPLAY=1 exec xvfb-run -a -s "-screen 0 1024x768x24" "$0" "$program" "$out"
fi
program=$1
out=$2

openbox >/dev/null 2>&1 &
wm=$!
sleep 1
# A copy of its own, so no settings file of a real run is read or written.
work=$(mktemp -d)
cp "$program" "$work/quorvel"
cd /usr/share
QT_QPA_PLATFORM=xcb "$work/quorvel" &
pid=$!
win=$(xdotool search --sync --pid "$pid" | tail -1)
xdotool windowactivate --sync "$win"
sleep 0.5
xdotool type --delay 30 'cd /usr'
xdotool key Return
sleep 0.7
xdotool type --delay 30 'ls -l'
xdotool key Return
sleep 1
# The window manager's frame is the parent of the program's window.
frame=$(xwininfo -tree -id "$win" | sed -n 's/^  Parent window id: \(0x[0-9a-f]*\).*/\1/p')
import -window "$frame" "$out"
kill "$pid" "$wm"
rm -rf "$work"
identify "$out"
