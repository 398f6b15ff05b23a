#!/usr/bin/env bash
# Prints the whole benchmark table: bench/run.sh BUILD_DIR [--quick]
# First the program measured from outside, on an Xvfb display of this run's
# own: keys through XTEST, the window's pixels through XDamage and XShm,
# beside the floors and xterm. Then the figures taken inside the process on
# the offscreen platform: the large and the live outputs, the runner, Tab
# completion, the output pane and find. With QUORVEL_BENCH_TODAY set to the
# bench_largeoutput of an earlier build, the large outputs are also timed
# against that build. Rows print their verdicts; the script's status tells
# only whether every benchmark ran.
set -euo pipefail
build=${1:?usage: bench/run.sh BUILD_DIR [--quick]}
quick=${2:-}
bin=$(cd "$build" && pwd)/bench
work=$(mktemp -d)
export TMPDIR=$work
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
# No session bus: a long row ending unattended tells no desktop.
export DBUS_SESSION_BUS_ADDRESS=unix:path=$work/no-bus
xvfb_pid=
cleanup() {
    if [ -n "$xvfb_pid" ]; then
        kill "$xvfb_pid" 2>/dev/null
        wait "$xvfb_pid" 2>/dev/null || true
    fi
    rm -rf "$work"
}
trap cleanup EXIT

# A display of our own: Xvfb picks a free number and writes it to fd 3.
start_display() {
    Xvfb -displayfd 3 -screen 0 1280x1024x24 -nolisten tcp 3>"$work/display" >/dev/null 2>&1 &
    xvfb_pid=$!
    for _ in $(seq 300); do
        [ -s "$work/display" ] && break
        sleep 0.05
    done
    [ -s "$work/display" ] || { echo "Xvfb did not start" >&2; exit 1; }
    export DISPLAY=:$(head -1 "$work/display")
}

echo "machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1), $(awk '/MemTotal/ { printf "%.1f GB", $2 / 1048576 }' /proc/meminfo) RAM"
if [ -x "$bin/outside/bench_outside" ]; then
    start_display
    (cd "$work" && env -u QT_QPA_PLATFORM "$bin/outside/bench_outside" $quick)
    echo
else
    echo "bench_outside not built (the X client libraries are missing)"
fi

printf '%-44s %16s %16s %8s  %-9s %s\n' case figure floor ratio target verdict
today=()
[ -n "${QUORVEL_BENCH_TODAY:-}" ] && today=(--today "$QUORVEL_BENCH_TODAY")
(cd "$work" && QT_QPA_PLATFORM=offscreen "$bin/largeoutput/bench_largeoutput" $quick "${today[@]}")
(cd "$work" && QT_QPA_PLATFORM=offscreen "$bin/liveoutput/bench_liveoutput" $quick)
(cd "$work" && QT_QPA_PLATFORM=offscreen "$bin/keptoutputs/bench_keptoutputs" $quick)
(cd "$work" && QT_QPA_PLATFORM=offscreen "$bin/runner/bench_roundtrip" $quick)
(cd "$work" && "$bin/runner/bench_programdeath" $quick)
(cd "$work" && QT_QPA_PLATFORM=offscreen "$bin/outputpane/bench_terminaltext" $quick)
echo
(cd "$work" && "$bin/completion/bench_completion")
(cd "$work" && QT_QPA_PLATFORM=offscreen "$bin/settings/bench_restore" $quick)
# The output pane on its own, beside QPlainTextEdit; the full run only.
if [ -z "$quick" ]; then
    echo
    (cd "$work" && QT_QPA_PLATFORM=offscreen "$bin/outputpane/bench_outputpane")
    echo
    "$bin/outputpane/bench_panefind"
fi
