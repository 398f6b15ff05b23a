#!/usr/bin/env bash
# The long forms, in one command: tests/reliability/long.sh BUILD_DIR
# Soak 10,000 lines, cancel storm 100, hostile output, and the settings save
# killed 1,000 times.
set -euo pipefail
build=$(cd "${1:?usage: tests/reliability/long.sh BUILD_DIR}" && pwd)
export QT_QPA_PLATFORM=offscreen
export QUORVEL_LONG=1
status=0
for test in reliability/tst_soak reliability/tst_cancelstorm reliability/tst_hostileoutput; do
    echo "=== $test (long form)"
    start=$SECONDS
    "$build/tests/$test" || status=1
    echo "=== $test: $((SECONDS - start)) s"
done
echo "=== settings/tst_settings killedWhileSaving, 1000 kills"
start=$SECONDS
QUORVEL_SETTINGS_KILLS=1000 "$build/tests/settings/tst_settings" killedWhileSaving || status=1
echo "=== settings/tst_settings: $((SECONDS - start)) s"
exit $status
