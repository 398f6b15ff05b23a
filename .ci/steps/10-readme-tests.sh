#!/usr/bin/env bash
# Runs the README's test command exactly as a user would, warnings as errors;
# no test may skip.
set -euo pipefail
command=$(awk '/^<!-- test-command -->/ { take = 1; next } take && /^sh -c / { print; exit }' README.md)
[ -n "$command" ] || { echo "README has no test command" >&2; exit 1; }
export QUORVEL_WERROR=ON
echo "+ $command"
eval "$command"
bash .ci/no-skips.sh build
