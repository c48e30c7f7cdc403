#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program where Qt cannot open a window: no display given, a display
# that no server answers on, a platform plugin that does not exist. Each time
# a message of the program's own on standard error and exit status 1, not
# Qt's abort.
#
# usage: ProgramWithoutDisplayTest.sh TARNWICK
set -uo pipefail
program=$1
err=$(mktemp)
trap 'rm -f "$err"' EXIT
failures=0

# What to run, then the line standard error must hold.
check() {
    local name=$1 expected=$2
    shift 2
    "$@" 2>"$err" >/dev/null </dev/null
    local status=$?
    if [ "$status" -ne 1 ] || ! grep -qF -- "$expected" "$err"; then
        echo "FAIL ($name): exit status $status, standard error:"
        cat "$err"
        failures=$((failures + 1))
    fi
}

unset_display=(env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM)
check "no display" \
    "Tarnwick: no display: Tarnwick is a window program and needs a desktop session" \
    "${unset_display[@]}" "$program"
check "no display: the variables" "(neither DISPLAY nor WAYLAND_DISPLAY is set)" \
    "${unset_display[@]}" "$program"
# A display number that no X server in this test's reach uses.
check "no server on the display" "Tarnwick: cannot open the window: " \
    "${unset_display[@]}" DISPLAY=:65000 "$program"
check "no such platform plugin" "Tarnwick: cannot open the window: " \
    "${unset_display[@]}" "$program" -platform tarnwick-no-such-platform
exit $((failures > 0))
