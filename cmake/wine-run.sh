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

# Makes the prefix; on failure says which step failed, in Wine's words.
make_prefix() {
    local log=$root/$arch.log
    rm -rf "$WINEPREFIX"
    step() {
        "$@" >"$log" 2>&1 && return
        echo "wine-run.sh: making the Wine prefix $WINEPREFIX: $* ended with status $?:"
        cat "$log"
        return 1
    }
    step "$loader" wineboot --init &&
        # Windows on a desktop of Wine's own: with no window manager on the X
        # server, Wine would wait for one whenever a window goes.
        step "$loader" reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f &&
        step "$loader" reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default /d 1280x1024 /f &&
        step /usr/lib/wine/wineserver -w &&
        rm -f "$log"
}

# CTest starts many programs at once; one of them makes the prefix while the
# others wait, and none sees it half made. Wine 8 has been seen to fail
# making one, once in many runs and without a word that was kept; a second
# try is made then, after the first one's words.
if [ ! -e "$WINEPREFIX/.ready" ]; then
    mkdir -p "$root"
    (
        flock 9
        if [ ! -e "$WINEPREFIX/.ready" ]; then
            if ! first=$(make_prefix); then
                printf '%s\nwine-run.sh: trying once more\n' "$first" >&2
                /usr/lib/wine/wineserver -k 2>/dev/null || true
                make_prefix >&2 || exit 1
            fi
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
