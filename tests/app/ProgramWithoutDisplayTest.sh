#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The program where Qt cannot open a window: no display given, an X or
# Wayland display that no server answers on, a platform plugin that does not
# exist, a Wayland plugin that is not installed. Each time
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
check "no server on the display" 'Tarnwick: cannot open the window: cannot connect to the X display ":65000"' \
    "${unset_display[@]}" DISPLAY=:65000 "$program"
check "no such platform plugin" 'Tarnwick: cannot open the window: Qt has no platform plugin "tarnwick-no-such-platform"' \
    "${unset_display[@]}" "$program" -platform tarnwick-no-such-platform
# A Wayland socket that no compositor serves, in a runtime folder of the test's own.
runtime=$(mktemp -d)
trap 'rm -f "$err"; rm -rf "$runtime"' EXIT
check "no compositor on the Wayland display" \
    'Tarnwick: cannot open the window: cannot connect to the Wayland display "tarnwick-none": is the compositor running?' \
    "${unset_display[@]}" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=tarnwick-none "$program"
# Where the Wayland plugin Qt is asked for is not installed, the message names the package.
check "no Wayland plugin" \
    "Qt's Wayland platform plugin is not installed: install the package qt6-wayland (or, where the compositor runs XWayland, set QT_QPA_PLATFORM=xcb)" \
    "${unset_display[@]}" XDG_RUNTIME_DIR="$runtime" WAYLAND_DISPLAY=tarnwick-none \
    QT_QPA_PLATFORM=wayland-tarnwick-missing "$program"
exit $((failures > 0))
