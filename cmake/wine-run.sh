#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Runs a Windows program under Wine: wine-run.sh win32|win64 PROGRAM [ARGUMENTS...]
#
# Each architecture has a private prefix under $TARNWICK_WINE_ROOT (by default
# a folder of this user's in the temporary folder), made on first use. Wine's
# debug output, Mono and Gecko are off, so that nothing but the program speaks
# and no installer dialog waits for an answer. Programs that open windows need
# an X server in $DISPLAY, such as xvfb-run's.
set -euo pipefail

arch=${1:?usage: wine-run.sh win32|win64 PROGRAM [ARGUMENTS...]}
shift
case $arch in
    win32) loader=/usr/lib/wine/wine ;;
    win64) loader=/usr/lib/wine/wine64 ;;
    *) echo "wine-run.sh: unknown architecture $arch" >&2; exit 2 ;;
esac

root=${TARNWICK_WINE_ROOT:-${TMPDIR:-/tmp}/tarnwick-wine-$(id -u)}
export WINEPREFIX=$root/$arch
export WINEARCH=$arch
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="
# Wine keeps Windows file names in the Unix locale's character set: in one that
# is not UTF-8 (LANG unset, say) it cannot make a file whose name leaves ASCII,
# where Windows takes any name. C.UTF-8 leaves its ANSI code page at 1252.
[ "$(locale charmap 2>/dev/null)" = UTF-8 ] || export LC_ALL=C.UTF-8

# CTest starts many programs at once; one of them makes the prefix while the
# others wait, and none sees it half made.
if [ ! -e "$WINEPREFIX/.ready" ]; then
    mkdir -p "$root"
    (
        flock 9
        if [ ! -e "$WINEPREFIX/.ready" ]; then
            rm -rf "$WINEPREFIX"
            "$loader" wineboot --init >/dev/null 2>&1
            # Windows on a desktop of Wine's own: with no window manager on
            # the X server, Wine would wait for one whenever a window goes.
            "$loader" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f >/dev/null 2>&1
            "$loader" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 \
                /f >/dev/null 2>&1
            /usr/lib/wine/wineserver -w
            touch "$WINEPREFIX/.ready"
        fi
    ) 9>"$root/$arch.lock"
fi

# A test that needs the program's own streams (a pipe, say) asks for them.
if [ -n "${TARNWICK_WINE_OWN_STREAMS:-}" ]; then
    exec "$loader" "$@"
fi

# Wine's desktop and services, started along the way, may outlive the
# program with its standard output inherited: a pipe that they hold open would
# keep CTest waiting. Files do not.
output=$(mktemp)
errors=$(mktemp)
trap 'rm -f "$output" "$errors"' EXIT
status=0
"$loader" "$@" >"$output" 2>"$errors" || status=$?
cat "$output"
cat "$errors" >&2
exit "$status"
