#!/usr/bin/env bash
# Reliability: runs the short forms of the soak, the cancel storm and the
# hostile-output tests on the build of step 10, then the benchmark table in
# its quick form so that the benchmarks keep running (their figures and
# verdicts are printed, not judged here; xterm is the reference of the
# printed-line row). The long forms: tests/reliability/long.sh BUILD_DIR.
set -euo pipefail
apt-get update
apt-get install -y $(cat packages.txt packages-test.txt)
apt-get install -y xterm
[ -d build ] || cmake -S . -B build -DCMAKE_BUILD_TYPE=Release -DQUORVEL_WERROR=ON
cmake --build build -j"$(nproc)"
ctest --test-dir build -L reliability --output-on-failure
bash .ci/no-skips.sh build
bench/run.sh build --quick
