#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds everything with AddressSanitizer, UndefinedBehaviorSanitizer and
# LeakSanitizer into build-sanitize/ (or $TARNWICK_SANITIZE_BUILD_DIR) and runs
# the C++ tests there. Any finding ends the process with a failure, so it fails
# its test. This tree scans catalogue lines 8 bytes at a time (TARNWICK_NO_SSE2),
# so that path is tested on Linux too; the Linux and fuzz trees test the SSE2 one.
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TARNWICK_SANITIZE_BUILD_DIR:-build-sanitize}

source scripts/sanitizer-options.sh

# -O1 and line tables only (-g1): what the sanitizers' reports need, in well
# under half the compile time of -O2 -g. The benchmarks run in the normal build.
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_SANITIZE=ON -DTARNWICK_NO_SSE2=ON \
    -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1 -DNDEBUG" -DTARNWICK_BUILD_BENCHMARKS=OFF >/dev/null
cmake --build "$build" --parallel "$(nproc)"
# The C++ tests only: the packaging and script tests read nothing that the
# sanitizers change, and the Linux tree runs them.
ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)" --label-exclude '^(package|script)$'
