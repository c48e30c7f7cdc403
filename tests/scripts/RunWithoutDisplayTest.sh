#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/run.sh without a display: a plain message and a failure, before it
# installs or builds anything.
#
# usage: RunWithoutDisplayTest.sh SOURCE_DIR
set -uo pipefail
source=$1
out=$(mktemp) err=$(mktemp)
trap 'rm -f "$out" "$err"' EXIT

env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM bash "$source/scripts/run.sh" >"$out" 2>"$err"
status=$?
failures=0
[ "$status" -eq 1 ] || { echo "FAIL: exit status $status, not 1"; failures=1; }
grep -q '^run.sh: no display: Tarnwick is a window program and needs a desktop session$' "$err" ||
    { echo "FAIL: no plain message on standard error"; failures=1; }
grep -q 'neither DISPLAY nor WAYLAND_DISPLAY is set' "$err" ||
    { echo "FAIL: the message does not name the variables"; failures=1; }
[ ! -s "$out" ] || { echo "FAIL: it wrote to standard output (installing or building?):"; cat "$out"; failures=1; }
[ "$failures" -eq 0 ] || { echo "standard error was:"; cat "$err"; }
exit "$failures"
