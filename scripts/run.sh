#!/usr/bin/env bash
# Installs what is missing, builds, and starts the program on the stand-in
# library's built-in devices and the sample catalogue.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/build.sh
exec build/bin/Tarnwick "$@"
