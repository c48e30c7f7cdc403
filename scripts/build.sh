#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Configures and builds into build/ (or the folder given as $TARNWICK_BUILD_DIR):
# everything, or only the targets named and what they need.
#
# usage: build.sh [TARGET...]
set -euo pipefail
cd "$(dirname "$0")/.."
build=${TARNWICK_BUILD_DIR:-build}
targets=()
[ $# -eq 0 ] || targets=(--target "$@")
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --parallel "$(nproc)" "${targets[@]}"
