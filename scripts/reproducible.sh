#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the packages once more and compares them byte for byte
# (scripts/compare-builds.sh) with the ones that scripts/test.sh has just made:
# the Debian packages of the Linux tree's test run, and the Windows ZIPs and
# installers of build-win32/ and build-win64/. The second build is made from a
# clone of HEAD at another path, with no tests and under another umask,
# locale (fr_FR.UTF-8, made with localedef) and time zone (UTC+14), and with
# its folders read in another order through disorderfs, where FUSE can be
# used. Its folder (the second build in source/) is removed at the end unless
# KEEP=1 is set.
#
# usage: scripts/reproducible.sh   (after scripts/test.sh, on a tree without changes)
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/install-deps.sh

git diff --quiet HEAD -- ||
    { echo "reproducible: the tree has uncommitted changes, so its builds are not HEAD's"; exit 1; }
commit=$(git rev-parse HEAD)
# Each tree keeps the date it was configured with: the last commit's time,
# unless SOURCE_DATE_EPOCH is set.
epoch=${SOURCE_DATE_EPOCH:-$(git log -1 --format=%ct)}
for dir in "${TARNWICK_BUILD_DIR:-build}" build-win32 build-win64; do
    [ "$(cat "$dir/source-date-epoch" 2>/dev/null)" = "$epoch" ] ||
        { echo "reproducible: $dir was not built from this commit; run scripts/test.sh first"; exit 1; }
done
work=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-reproducible.XXXXXX")
tree=$work/elsewhere/tarnwick-$commit
finish() {
    ! mountpoint -q "$tree" || fusermount -u "$tree"
    [ -n "${KEEP:-}" ] || rm -rf "$work"
}
trap finish EXIT

# What each build left, by the same names in both: folder, then the files.
artefacts=(
    "debian:${TARNWICK_BUILD_DIR:-build}/test-packages/*.deb:build-package/*.deb"
    "win32:build-win32/Tarnwick-*.zip build-win32/Tarnwick-*.msi"
    "win64:build-win64/Tarnwick-*.zip build-win64/Tarnwick-*.msi"
)
# $1: the tree; $2: 1 for the test run's names, 2 for the second build's.
collect() {
    local entry folder patterns second_patterns pattern files
    for entry in "${artefacts[@]}"; do
        IFS=: read -r folder patterns second_patterns <<<"$entry"
        [ "$2" = 1 ] || patterns=${second_patterns:-$patterns}
        mkdir -p "$work/build$2/$folder"
        for pattern in $patterns; do
            mapfile -t files < <(cd "$1" && compgen -G "$pattern")
            [ ${#files[@]} -gt 0 ] || { echo "reproducible: no $pattern in $1; run scripts/test.sh first"; exit 1; }
            (cd "$1" && cp "${files[@]}" "$work/build$2/$folder/")
        done
    done
}
collect "$PWD" 1

# The second build's surroundings, each unlike the test run's.
umask_now=$(umask)
second_umask=0002
[ "$umask_now" != 0002 ] || second_umask=0022
mkdir -p "$work/locale"
localedef -i fr_FR -c -f UTF-8 "$work/locale/fr_FR.UTF-8"

(umask "$second_umask" && git clone --quiet --no-checkout "$PWD" "$work/source" &&
    git -C "$work/source" checkout --quiet "$commit")
mkdir -p "$tree"
if disorderfs --shuffle-dirents=yes "$work/source" "$tree" >"$work/disorderfs.log" 2>&1; then
    order="shuffled by disorderfs"
else
    # FUSE needs /dev/fuse and, for a normal user, fusermount's rights to it.
    order="NOT varied, as disorderfs could not mount: $(tail -1 "$work/disorderfs.log")"
    tree=$work/source
fi
echo "reproducible: building commit ${commit:0:12} once more in $tree: umask $second_umask" \
    "(not $umask_now), LC_ALL=fr_FR.UTF-8, TZ=UTC+14, file order $order"
(
    cd "$tree"
    umask "$second_umask"
    export LOCPATH=$work/locale LC_ALL=fr_FR.UTF-8 LANGUAGE=fr TZ=TWK-14
    unset LANG
    TARNWICK_PACKAGE_BUILD_DIR=build-package bash scripts/package.sh -DTARNWICK_BUILD_TESTS=OFF
    bash scripts/windows.sh --no-tests
) >"$work/second.log" 2>&1 || { cat "$work/second.log"; exit 1; }
collect "$tree" 2

bash scripts/compare-builds.sh "$work/build1" "$work/build2"
echo "reproducible: commit ${commit:0:12} built twice, the same bytes"
