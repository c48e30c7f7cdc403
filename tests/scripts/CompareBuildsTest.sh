#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# scripts/compare-builds.sh on two small builds: it passes only where both made
# the same files with the same bytes, and names what differs, with
# diffoscope's account of a planted build date.
#
# usage: CompareBuildsTest.sh SOURCE_DIR
set -uo pipefail
compare=$1/scripts/compare-builds.sh
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT

# Two builds of one small package: a program and its notes, then what each
# case changes in the second build.
build() {
    rm -rf "$root/first" "$root/second"
    for dir in first second; do
        mkdir -p "$root/$dir/debian"
        printf 'Tarnwick 1.0.0\n' >"$root/$dir/debian/NOTES"
        printf '\177ELF program\n' >"$root/$dir/debian/program"
    done
}

failures=0
# case | what the second build does | exit status | a line that the output must have
cases=(
    "same bytes|:|0|^identical: debian/NOTES "
    "a build date left in|printf 'Tarnwick 1.0.0, built 2026-12-19 05:40\\n' >debian/NOTES|1|^FAIL: debian/NOTES differs"
    "diffoscope shows it|printf 'Tarnwick 1.0.0, built 2026-12-19 05:40\\n' >debian/NOTES|1|^\\+Tarnwick 1.0.0, built 2026-12-19"
    "a file too many|echo extra >debian/build-log|1|^FAIL: debian/build-log: only one build made it"
    "a file missing|rm debian/program|1|^FAIL: debian/program: only one build made it"
    "nothing made|rm -r debian; rm -r ../first/debian|1|^FAIL: the first build made nothing"
)
for entry in "${cases[@]}"; do
    IFS='|' read -r case change status line <<<"$entry"
    build
    (cd "$root/second" && eval "$change")
    bash "$compare" "$root/first" "$root/second" >"$root/out" 2>&1
    got=$?
    if [ "$got" -ne "$status" ] || ! grep -qE "$line" "$root/out"; then
        echo "FAIL ($case): exit status $got (not $status), or no line matching '$line' in:"
        cat "$root/out"
        failures=$((failures + 1))
    fi
done
exit $((failures > 0))
