#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the packages (the Debian packages, and the Windows ZIPs and
# installers) twice from the committed HEAD, in two clones at two
# different paths, and compares what they made byte for byte. Where a file
# differs, diffoscope shows how, and the run fails. Uncommitted changes are
# not part of it. Its folder is removed at the end unless KEEP=1 is set.
#
# usage: scripts/reproducible.sh
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

# Each build: the command run in a clone, and the artefacts it makes (globs
# relative to the clone) that must come out the same.
builds=(
    "TARNWICK_PACKAGE_BUILD_DIR=build-package bash scripts/package.sh -DTARNWICK_BUILD_TESTS=OFF"
    "bash scripts/windows.sh --no-tests"
)
artefacts=(
    "build-package/*.deb"
    "build-win32/Tarnwick-*.zip" "build-win32/Tarnwick-*.msi"
    "build-win64/Tarnwick-*.zip" "build-win64/Tarnwick-*.msi"
)

commit=$(git rev-parse HEAD)
work=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-reproducible.XXXXXX")
[ -n "${KEEP:-}" ] || trap 'rm -rf "$work"' EXIT
trees=("$work/first/tarnwick" "$work/second/elsewhere/tarnwick-$commit")
for tree in "${trees[@]}"; do
    git clone --quiet --no-checkout "$PWD" "$tree"
    git -C "$tree" checkout --quiet "$commit"
    for build in "${builds[@]}"; do
        echo "reproducible: $build, in $tree"
        (cd "$tree" && bash -c "$build") >"$tree.log" 2>&1 || { cat "$tree.log"; exit 1; }
    done
done

failures=0 compared=0
first=${trees[0]} second=${trees[1]}
for pattern in "${artefacts[@]}"; do
    mapfile -t made < <(cd "$first" && compgen -G "$pattern" | sort)
    mapfile -t again < <(cd "$second" && compgen -G "$pattern" | sort)
    if [ ${#made[@]} -eq 0 ] || [ "${made[*]}" != "${again[*]}" ]; then
        echo "FAIL: $pattern: the first build made '${made[*]}', the second '${again[*]}'"
        failures=$((failures + 1))
        continue
    fi
    for file in "${made[@]}"; do
        compared=$((compared + 1))
        if cmp -s "$first/$file" "$second/$file"; then
            echo "identical: $file ($(sha256sum <"$first/$file" | cut -c1-16))"
        else
            echo "FAIL: $file differs between the two builds:"
            diffoscope --text - "$first/$file" "$second/$file" || true
            failures=$((failures + 1))
        fi
    done
done
[ $failures -eq 0 ] || exit 1
echo "reproducible: $compared files of commit ${commit:0:12} identical in two builds"
