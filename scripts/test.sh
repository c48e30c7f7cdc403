#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and runs every test.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
ctest --test-dir "${TARNWICK_BUILD_DIR:-build}" --output-on-failure --parallel "$(nproc)"
scripts/sanitize.sh
scripts/fuzz.sh
scripts/windows.sh
# Builds the packages once more and compares them with these; CI asks for it.
[ -z "${TARNWICK_REPRODUCIBLE:-}" ] || scripts/reproducible.sh
