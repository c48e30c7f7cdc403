#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# The licence check: `reuse lint` over the repository, and an SPDX line (MIT,
# or CC0-1.0 for the AppStream data, as that declares) in every file of the
# repository but those that the last paragraph of .reuse/dep5 names as
# carrying none (dep5's first paragraph covers every file, so reuse alone
# cannot see a file that lacks its line).
#
# usage: check-licences.sh SOURCE_DIR
set -euo pipefail
cd "$1"
failures=0
reuse lint >"${TMPDIR:-/tmp}/reuse-lint.$$" 2>&1 || { cat "${TMPDIR:-/tmp}/reuse-lint.$$"; failures=1; }
rm -f "${TMPDIR:-/tmp}/reuse-lint.$$"

# The last paragraph's Files field, one pattern a line.
mapfile -t exempt < <(awk '
    /^#/ { next }
    /^Files:/ { files = 1; n = 0; sub(/^Files:/, ""); }
    /^[^ \t]/ { files = 0 }
    files { for (i = 1; i <= NF; i++) last[++n] = $i; count = n }
    END { for (i = 1; i <= count; i++) print last[i] }' .reuse/dep5)
[ ${#exempt[@]} -gt 0 ] || { echo "FAIL: no exempt files found in .reuse/dep5"; exit 1; }

files=$(git -c core.quotepath=off ls-files --cached --others --exclude-standard) ||
    { echo "FAIL: $PWD is not a git checkout, so its files cannot be listed"; exit 1; }
# Written in two parts, so that reuse does not read this line as the file's own tag.
tag_pattern="SPDX-License-""Identifier: (MIT|CC0-1.0)"
while IFS= read -r file; do
    [ -f "$file" ] || continue
    grep -qE "$tag_pattern" "$file" && continue
    for pattern in "${exempt[@]}"; do
        # shellcheck disable=SC2053  # the pattern is a glob on purpose
        [[ $file == $pattern ]] && continue 2
    done
    echo "FAIL: $file has no SPDX-License-Identifier line and is not listed in .reuse/dep5"
    failures=1
done <<<"$files"
[ $failures -eq 0 ] && echo "licences: reuse lint passes, every file names its licence"
exit $failures
