#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets with clang and libFuzzer into build-fuzz/ (or
# $TARNWICK_FUZZ_BUILD_DIR) and runs every target at once, each for
# $TARNWICK_FUZZ_SECONDS seconds (60 unless set), starting from its seed corpus
# in fuzz/corpus/. Any crash, sanitizer finding, broken invariant, leak, hang or
# memory blow-up fails the run and leaves the input in build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TARNWICK_FUZZ_BUILD_DIR:-build-fuzz}
seconds=${TARNWICK_FUZZ_SECONDS:-60}

# Each target with the options it is run with.
declare -A options=(
    [fuzz_devices_file]="-max_len=4096 -dict=fuzz/devices_file.dict"
    [fuzz_catalogue]="-max_len=65536 -dict=fuzz/catalogue.dict"
)
targets=("${!options[@]}")

cmake -S . -B "$build" -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DTARNWICK_FUZZ=ON -DTARNWICK_BUILD_TESTS=OFF -DTARNWICK_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)" --target "${targets[@]}"

export UBSAN_OPTIONS="print_stacktrace=1"
pids=()
for target in "${targets[@]}"; do
    # New inputs go to the build folder's copy of the corpus, never into the repository.
    mkdir -p "$build/corpus/$target" "$build/findings/$target"
    # shellcheck disable=SC2086
    "$build/fuzz/$target" ${options[$target]} -max_total_time="$seconds" -timeout=10 \
        -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/findings/$target/" \
        "$build/corpus/$target" "fuzz/corpus/$target" >"$build/$target.log" 2>&1 &
    pids+=($!)
done

status=0
for i in "${!targets[@]}"; do
    target=${targets[$i]}
    if wait "${pids[$i]}"; then
        echo "$target: no finding in ${seconds} s ($(grep -o 'stat::number_of_executed_units: [0-9]*' \
            "$build/$target.log" | grep -o '[0-9]*$') runs)"
    else
        status=1
        echo "$target: FINDING; the input is in $build/findings/$target/, log $build/$target.log:"
        tail -n 60 "$build/$target.log"
    fi
done
exit $status
