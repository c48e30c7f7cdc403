#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds into build-package/ (or the folder given as
# $TARNWICK_PACKAGE_BUILD_DIR) and makes the Debian package there with cpack.
# Arguments go to CMake's configuration and stay in that folder's cache, e.g.
# -DTARNWICK_INSTALL_SIMULATOR=ON for a package with the stand-in library.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
build=${TARNWICK_PACKAGE_BUILD_DIR:-build-package}
cmake -S . -B "$build" -DCMAKE_BUILD_TYPE=RelWithDebInfo "$@" >/dev/null
cmake --build "$build" --parallel "$(nproc)"
packaging/make-packages.sh "$build"
