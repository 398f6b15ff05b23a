#!/usr/bin/env bash
# Fails when a test function of the last ctest run in the build folder $1
# skipped: in CI every test runs, so a skip hides a test that did not.
set -euo pipefail
log="${1:?build folder}/Testing/Temporary/LastTest.log"
[ -f "$log" ] || { echo "no test log at $log" >&2; exit 1; }
if grep -E '^SKIP +:' "$log"; then
    echo "tests were skipped (above); in CI every test must run" >&2
    exit 1
fi
echo "no test skipped"
