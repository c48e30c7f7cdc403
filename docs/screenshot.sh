#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds, starts the program on the stand-in library's demo devices on a
# private X server, and saves its window as docs/screenshot.png.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh
scripts/install-deps.sh x11-utils imagemagick   # xwininfo and import
scripts/build.sh
exec xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    set -euo pipefail
    log=$(mktemp)
    trap "rm -f \"$log\"" EXIT
    OSTREL_SIM_LOG="$log" build/bin/Tarnwick &
    program=$!
    # The configuration byte read comes at the first idle step after the
    # window is shown; the window has been drawn by then.
    for _ in $(seq 200); do
        grep -q GenericVendorRead "$log" 2>/dev/null && break
        sleep 0.05
    done
    window=$(xwininfo -name "OSTREL Read Device SerialNumbers" | awk "/Window id:/ {print \$4}")
    import -window "$window" docs/screenshot.png
    kill "$program"
'
