#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# tarnwick-list writing into a pipe whose reader has exited before the first
# write, as `tarnwick-list | true` often does: it ends quietly with status 0.
# ClosedPipeTest.sh [RUNNER...] PROGRAM, the runner being Wine's for a Windows build.
set -euo pipefail
errors=$(mktemp)
trap 'rm -f "$errors"' EXIT
unset OSTREL_SIM_DEVICES OSTREL_SIM_LOG OSTREL_SIM_DELAY_MS

# The reader, `true`, has gone before the program starts; only the program
# holds the pipe, so every write meets a closed pipe.
exec {pipe}> >(true)
wait "$!"
status=0
"$@" >&"$pipe" 2>"$errors" || status=$?
exec {pipe}>&-

if [ "$status" -ne 0 ] || [ -s "$errors" ]; then
    echo "expected status 0 and no message, got status $status and:" >&2
    cat "$errors" >&2
    exit 1
fi
