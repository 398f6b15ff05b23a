#!/usr/bin/env bash
# Runs the README's test command exactly as a user would, warnings as errors;
# no test may skip. The command gives no build type: the build must be the
# optimised one that CMakeLists.txt makes the default.
set -euo pipefail
command=$(awk '/^<!-- test-command -->/ { take = 1; next } take && /^sh -c / { print; exit }' README.md)
[ -n "$command" ] || { echo "README has no test command" >&2; exit 1; }
export QUORVEL_WERROR=ON
echo "+ $command"
eval "$command"
bash .ci/no-skips.sh build
grep -qx 'CMAKE_BUILD_TYPE:STRING=Release' build/CMakeCache.txt || {
    echo "the README's build is not the optimised default:" >&2
    grep '^CMAKE_BUILD_TYPE' build/CMakeCache.txt >&2
    exit 1
}
