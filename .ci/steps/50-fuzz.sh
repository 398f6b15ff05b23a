#!/usr/bin/env bash
# Fuzzing: builds the libFuzzer targets of the settings-file reader and
# writer and of the output pane's text model with clang under AddressSanitizer and UndefinedBehaviorSanitizer and
# runs each for 60 s from the seed corpus kept in fuzz/corpus/.
set -euo pipefail
apt-get update
apt-get install -y $(cat packages.txt) clang libclang-rt-14-dev
cmake -S . -B build-fuzz -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_COMPILER=clang++ -DQUORVEL_BUILD_FUZZ=ON \
    -DQUORVEL_WERROR=ON -DQUORVEL_BUILD_TESTS=OFF -DQUORVEL_BUILD_BENCH=OFF
cmake --build build-fuzz -j"$(nproc)" --target fuzz_profile_reader fuzz_profile_writer fuzz_terminaltext
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
for target in reader writer; do
    mkdir -p "$work/$target"
    cp fuzz/corpus/$target/* "$work/$target/"
    echo "+ fuzz_profile_$target, 60 s"
    TMPDIR=$work build-fuzz/fuzz/fuzz_profile_$target -max_total_time=60 -max_len=4096 \
        -artifact_prefix="$PWD/build-fuzz/fuzz/$target-" "$work/$target"
done
mkdir -p "$work/terminaltext"
cp fuzz/corpus/terminaltext/* "$work/terminaltext/"
# The screen's edge cases of the differential tests seed it too.
cp tests/panetext/corpus/edge_*.bin "$work/terminaltext/"
echo "+ fuzz_terminaltext, 60 s"
build-fuzz/fuzz/fuzz_terminaltext -max_total_time=60 -max_len=4096 \
    -artifact_prefix="$PWD/build-fuzz/fuzz/terminaltext-" "$work/terminaltext"
