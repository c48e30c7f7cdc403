#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every artefact shows the one version, the CMake project's: each package's
# Version field and changelog, tarnwick-list --version, the manual page's
# footer and the AppStream release. Each artefact is one `check` line below.
#
# usage: check-versions.sh VERSION PACKAGE_DIR
set -euo pipefail
expected=$1 packages=$2
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
shopt -s nullglob
debs=("$packages"/*.deb)
[ ${#debs[@]} -gt 0 ] || { echo "FAIL: no package in $packages"; exit 1; }

failures=0
check() { # WHAT SHOWN
    if [ "$2" = "$expected" ]; then
        echo "$1: $2"
    else
        echo "FAIL: $1 shows '$2', not $expected"
        failures=$((failures + 1))
    fi
}
# The first plain file of the unpacked packages with that name.
unpacked() {
    find "$root" -name "$1" -type f -print -quit
}

for deb in "${debs[@]}"; do
    check "${deb##*/}: Version" "$(dpkg-deb -f "$deb" Version)"
    dpkg-deb -x "$deb" "$root"
done
for changelog in "$root"/usr/share/doc/*/changelog.gz; do
    check "${changelog#"$root"}" "$(zcat "$changelog" | sed -n '1s/^[a-z0-9.+-]* (\([^)]*\)).*/\1/p')"
done
program=$(find "$root" -name tarnwick-list -type f -perm -u+x -print -quit)
check "tarnwick-list --version" "$("$program" --version | sed 's/^tarnwick-list //')"
check "tarnwick-list.1" "$(zcat "$(unpacked tarnwick-list.1.gz)" | sed -n 's/^\.TH .* "Tarnwick \([^"]*\)".*/\1/p')"
check "AppStream release" "$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$(unpacked '*.metainfo.xml')")"

[ $failures -eq 0 ] || exit 1
echo "every artefact shows $expected"
