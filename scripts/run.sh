#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs what is missing, builds, and starts the program on the stand-in
# library's built-in devices and the sample catalogue.
set -euo pipefail
cd "$(dirname "$0")/.."
# The window needs a desktop session; say so before installing and building,
# rather than letting Qt abort once it finds no display. A platform chosen
# explicitly (QT_QPA_PLATFORM=offscreen, vnc, ...) needs none.
if [ -z "${DISPLAY:-}" ] && [ -z "${WAYLAND_DISPLAY:-}" ] && [ -z "${QT_QPA_PLATFORM:-}" ]; then
    cat >&2 <<'TEXT'
run.sh: no display: Tarnwick is a window program and needs a desktop session
(neither DISPLAY nor WAYLAND_DISPLAY is set). Start it from a terminal on the
desktop or over "ssh -X". To try it on a private X server with no screen:
bash scripts/install-deps.sh && xvfb-run -a bash scripts/run.sh
TEXT
    exit 1
fi
scripts/install-deps.sh
# Only what a run needs: the program, which brings the stand-in library and
# the clipboard keeper along; configuring puts the sample catalogue beside them.
scripts/build.sh Tarnwick
exec build/bin/Tarnwick "$@"
