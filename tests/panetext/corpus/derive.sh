#!/bin/sh
# Prints the text that xterm, a terminal of 50 rows and 400 columns, shows
# after each capture of the corpus: derive.sh [capture.bin...]. It needs
# xterm and Xvfb and runs once, when the corpus changes; its output is
# written into tst_terminalcorpus.cpp, so the tests need no terminal. The
# screen is printed by the terminal itself (media copy, ESC [ i, to its
# printer command), with trailing blanks and the filler that xterm prints
# for the second column of a wide character (U+FFFF) dropped.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
work=$(mktemp -d)
Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null; rm -rf "$work"' EXIT
while [ ! -s "$work/display" ]; do sleep 0.1; done
export DISPLAY=":$(head -1 "$work/display")" LC_ALL=C.UTF-8
[ $# -gt 0 ] || set -- "$here"/*.bin
for capture in "$@"; do
    rm -f "$work/screen"
    xterm -u8 -geometry 400x50 -fn fixed \
        -xrm 'XTerm*printerCommand: cat > '"$work/screen" -xrm 'XTerm*printAttributes: 0' \
        -e sh -c 'stty -echo; cat "$1"; printf "\033[i"; sleep 1' sh "$capture"
    echo "== $(basename "$capture")"
    # Empty rows after the last that shows something are no text.
    sed -e "s/$(printf '\357\277\277')//g" -e 's/ *$//' "$work/screen" | sed -e :a -e '/^\n*$/{$d;N;ba' -e '}'
done
