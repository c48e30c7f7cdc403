#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the fuzz targets with clang and libFuzzer into build-fuzz/ (or
# $TARNWICK_FUZZ_BUILD_DIR) and runs every target at once, starting from its
# seed corpus in fuzz/corpus/:
#   scripts/fuzz.sh [SECONDS [WORKERS]]
# runs WORKERS processes a target (1 unless given or $TARNWICK_FUZZ_WORKERS is
# set) for SECONDS seconds (60 unless given or $TARNWICK_FUZZ_SECONDS is set),
# sharing the target's corpus, and prints each target's executions and the
# coverage of its corpus at the end. Any crash, sanitizer finding, broken
# invariant, leak, hang or memory blow-up fails the run and leaves the input in
# build-fuzz/findings/.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TARNWICK_FUZZ_BUILD_DIR:-build-fuzz}
seconds=${1:-${TARNWICK_FUZZ_SECONDS:-60}}
workers=${2:-${TARNWICK_FUZZ_WORKERS:-1}}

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
logs=()
for target in "${targets[@]}"; do
    # New inputs go to the build folder's copy of the corpus, never into the
    # repository; the workers of a target pick up each other's from there.
    mkdir -p "$build/corpus/$target" "$build/findings/$target"
    rm -f "$build/$target".*log
    for worker in $(seq 1 "$workers"); do
        log="$build/$target.$worker.log"
        # shellcheck disable=SC2086
        "$build/fuzz/$target" ${options[$target]} -max_total_time="$seconds" -timeout=10 \
            -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix="$build/findings/$target/" \
            "$build/corpus/$target" "fuzz/corpus/$target" >"$log" 2>&1 &
        pids+=($!)
        logs+=("$target $log")
    done
done

status=0
declare -A failed=()
for i in "${!pids[@]}"; do
    read -r target log <<<"${logs[$i]}"
    if ! wait "${pids[$i]}"; then
        failed[$target]=1
        status=1
        echo "$target: FINDING; the input is in $build/findings/$target/, log $log:"
        tail -n 60 "$log"
    fi
done

# Executions summed over the workers; coverage of the target's whole corpus, as
# one more pass over it finds it.
for target in "${targets[@]}"; do
    runs=$(cat "$build/$target".*.log | sed -n 's/^stat::number_of_executed_units: //p' |
        awk '{ sum += $1 } END { print sum + 0 }')
    # shellcheck disable=SC2086
    pass=$("$build/fuzz/$target" ${options[$target]} -runs=0 \
        -artifact_prefix="$build/findings/$target/" "$build/corpus/$target" \
        "fuzz/corpus/$target" 2>&1) || failed[$target]=1
    coverage=$(sed -n 's/^#[0-9]*[[:space:]]*INITED \(cov: [0-9]* ft: [0-9]* corp: [^ ]*\).*/\1/p' \
        <<<"$pass")
    summary="$runs executions in $seconds s with $workers worker(s)"
    summary+=" ($((runs / seconds / workers)) a second a worker); corpus ${coverage:-not read}"
    if [[ -n ${failed[$target]:-} ]]; then
        status=1
        echo "$target: FINDING after $summary"
    else
        echo "$target: no finding; $summary"
    fi
done
exit $status
