# SPDX-License-Identifier: MIT
# Sourced by the scripts that run Windows programs under Wine: makes a private
# Wine root for cmake/wine-run.sh (TARNWICK_WINE_ROOT) and, on exit, stops its
# Wine servers and removes it together with the server folders that Wine made
# for its prefixes in the temporary folder.
TARNWICK_WINE_ROOT=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-wine.XXXXXX")
export TARNWICK_WINE_ROOT

remove_wine_root() {
    local prefix server
    for prefix in "$TARNWICK_WINE_ROOT"/win32 "$TARNWICK_WINE_ROOT"/win64; do
        [ -d "$prefix" ] || continue
        WINEPREFIX=$prefix /usr/lib/wine/wineserver -k 2>/dev/null || true
        WINEPREFIX=$prefix /usr/lib/wine/wineserver -w 2>/dev/null || true
        # Wine names a prefix's server folder after the prefix's device and
        # inode, inside a wine-XXXXXX folder of its own.
        server=server-$(stat -c %D "$prefix")-$(printf %x "$(stat -c %i "$prefix")")
        for folder in "${TMPDIR:-/tmp}"/wine-*/"$server"; do
            [ -d "$folder" ] || continue
            rm -rf "$folder"
            rmdir "$(dirname "$folder")" 2>/dev/null || true
        done
    done
    rm -rf "$TARNWICK_WINE_ROOT"
}
trap remove_wine_root EXIT
