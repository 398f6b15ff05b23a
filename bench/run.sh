#!/usr/bin/env bash
# Prints the whole benchmark table: bench/run.sh BUILD_DIR [--quick]
# The round trip, the large and the live outputs run on the offscreen
# platform; the start-up figure runs under a private Xvfb, beside
# `xterm -e true`. With QUORVEL_BENCH_TODAY set to the bench_largeoutput of
# an earlier build, the large outputs are also timed against that build.
set -euo pipefail
build=${1:?usage: bench/run.sh BUILD_DIR [--quick]}
quick=${2:-}
bin=$(cd "$build" && pwd)/bench
work=$(mktemp -d)
export TMPDIR=$work
export XDG_RUNTIME_DIR=$work/runtime
mkdir -m 700 "$XDG_RUNTIME_DIR"
xvfb_pid=
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null && wait "$xvfb_pid" 2>/dev/null
    rm -rf "$work"
}
trap cleanup EXIT

echo "machine: $(nproc) cores, $(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -1), $(awk '/MemTotal/ { printf "%.1f GB", $2 / 1048576 }' /proc/meminfo) RAM"
printf '%-44s %16s %16s %8s  %-9s %s\n' case figure floor ratio target verdict
(cd "$work" && QT_QPA_PLATFORM=offscreen "$bin/runner/bench_roundtrip" $quick)
today=()
[ -n "${QUORVEL_BENCH_TODAY:-}" ] && today=(--today "$QUORVEL_BENCH_TODAY")
(cd "$work" && QT_QPA_PLATFORM=offscreen "$bin/largeoutput/bench_largeoutput" $quick "${today[@]}")
(cd "$work" && QT_QPA_PLATFORM=offscreen "$bin/liveoutput/bench_liveoutput" $quick)
echo
(cd "$work" && "$bin/completion/bench_completion")
(cd "$work" && QT_QPA_PLATFORM=offscreen "$bin/settings/bench_restore" $quick)
# The output pane on its own, beside QPlainTextEdit; the full run only.
if [ -z "$quick" ]; then
    echo
    (cd "$work" && QT_QPA_PLATFORM=offscreen "$bin/outputpane/bench_outputpane")
    echo
    "$bin/outputpane/bench_panefind"
    echo
fi

display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb_pid=$!
for _ in $(seq 50); do
    [ -e "/tmp/.X11-unix/X${display#:}" ] && break
    sleep 0.1
done
(cd "$work" && DISPLAY=$display "$bin/startup/bench_startup" $quick)
