#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the 32-bit Windows executable, starts it under Wine on the stand-in
# OSTREL.dll's demo devices on a private X server, and saves its window as
# docs/screenshot-windows.png.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build-win32/bin/Tarnwick.exe ] || scripts/windows.sh
scripts/install-deps.sh x11-utils imagemagick   # xwininfo and import
source scripts/wine-root.sh
xvfb-run -a -s "-screen 0 1280x1024x24" bash -c '
    set -euo pipefail
    log=$(mktemp)
    shot=$(mktemp --suffix=.png)
    trap "rm -f \"$log\" \"$shot\"" EXIT
    OSTREL_SIM_LOG="$log" cmake/wine-run.sh win32 build-win32/bin/Tarnwick.exe &
    program=$!
    # The configuration byte read comes at the first idle step after the
    # window is shown; the window has been drawn by then.
    for _ in $(seq 600); do
        grep -q GenericVendorRead "$log" 2>/dev/null && break
        sleep 0.05
    done
    # The window stands alone on Wine'"'"'s plain desktop, which -trim cuts away.
    import -window root "$shot"
    convert "$shot" -trim +repage docs/screenshot-windows.png
    kill "$program"
'
