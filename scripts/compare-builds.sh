#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Compares what two builds made, byte for byte: FIRST and SECOND each hold one
# build's artefacts under the same names. A file that differs is shown by
# diffoscope; a file that only one build made, or no file at all, fails too.
#
# usage: compare-builds.sh FIRST SECOND
set -euo pipefail
first=$1 second=$2

listing() { (cd "$1" && find . -type f | sed 's|^\./||' | LC_ALL=C sort); }
mapfile -t made < <(listing "$first")
if [ ${#made[@]} -eq 0 ]; then
    echo "FAIL: the first build made nothing to compare"
    exit 1
fi

failures=0
while read -r file; do
    echo "FAIL: $file: only one build made it"
    failures=$((failures + 1))
done < <(LC_ALL=C comm -3 <(listing "$first") <(listing "$second") | tr -d '\t')

for file in "${made[@]}"; do
    [ -f "$second/$file" ] || continue
    if cmp -s "$first/$file" "$second/$file"; then
        echo "identical: $file ($(sha256sum <"$first/$file" | cut -c1-16))"
    else
        echo "FAIL: $file differs between the two builds:"
        # diffoscope's own status is 1 for "they differ", which is known here.
        diffoscope --text - "$first/$file" "$second/$file" || [ $? -eq 1 ]
        failures=$((failures + 1))
    fi
done
[ $failures -eq 0 ] || exit 1
echo "the two builds made the same ${#made[@]} files"
