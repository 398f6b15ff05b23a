#!/usr/bin/env bash
# Builds the threaded parts' tests under ThreadSanitizer and runs them: the
# runner (its drain thread reads the capture while the window's thread takes
# the output), the platform and the pane (what a finished command held is
# freed on a thread of its own; the watcher forked from a process with
# threads) and the reliability tests (soak, cancel
# storm, hostile output on a real window). Any report fails the step; .ci/tsan.supp names the few
# reports from inside Qt, which Debian does not build for ThreadSanitizer.
# The tests run here start their children with posix_spawn or fork, never
# with QProcess: Qt 6.4 starts a QProcess through a vfork-like clone, which
# this ThreadSanitizer (GCC 12) takes for a fork of the whole test process;
# it then stops checking the thread that started it and refuses new threads.
set -euo pipefail
apt-get update
apt-get install -y $(cat packages.txt packages-test.txt)
tests=(tst_runner tst_platform tst_atdeath tst_outputpane tst_soak tst_cancelstorm tst_hostileoutput)
cmake -S . -B build-tsan -DCMAKE_BUILD_TYPE=RelWithDebInfo -DQUORVEL_WERROR=ON -DQUORVEL_BUILD_BENCH=OFF \
    -DCMAKE_CXX_FLAGS="-fsanitize=thread -fno-omit-frame-pointer"
cmake --build build-tsan -j"$(nproc)" --target "${tests[@]}"
export TSAN_OPTIONS="suppressions=$PWD/.ci/tsan.supp:halt_on_error=1:second_deadlock_stack=1"
pattern=$(IFS='|'; echo "^(${tests[*]})\$")
# Without address randomisation: this ThreadSanitizer cannot map its shadow
# memory on kernels that randomise with more than 28 bits.
setarch "$(uname -m)" --addr-no-randomize \
    ctest --test-dir build-tsan -R "$pattern" --output-on-failure -j"$(nproc)"
bash .ci/no-skips.sh build-tsan
