#!/usr/bin/env bash
# Runs the README's test command exactly as a user would, warnings as errors.
set -euo pipefail
command=$(awk '/^<!-- test-command -->/ { take = 1; next } take && /^sh -c / { print; exit }' README.md)
[ -n "$command" ] || { echo "README has no test command" >&2; exit 1; }
export CXXFLAGS="${CXXFLAGS:-} -Werror"
echo "+ $command"
eval "$command"
