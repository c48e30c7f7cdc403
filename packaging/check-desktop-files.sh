#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the build into scratch folders, with the default prefix and with a
# prefix that needs quoting in a command line, and checks the desktop entry
# with desktop-file-validate and the AppStream data with appstreamcli, the
# latter also with a screenshot listed.
#
# usage: check-desktop-files.sh BUILD_DIR PREFIX XDG_DATA_DIR
set -euo pipefail
build=$1 prefix=$2 xdg=$3
app_id=org.tarnwick.tarnwick
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
[[ $xdg = /* ]] || xdg=$prefix/$xdg

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

# Validates one entry: any error or warning fails, hints do not.
validate_entry() {
    local entry=$1 report
    if ! report=$(desktop-file-validate "$entry" 2>&1) || grep -Eq ': (error|warning):' <<<"$report"; then
        fail "desktop-file-validate $entry:"$'\n'"$report"
    fi
}

# The prefix the package uses.
DESTDIR=$scratch/default cmake --install "$build" >/dev/null
entry=$scratch/default$xdg/applications/$app_id.desktop
validate_entry "$entry"
grep -qxF "Exec=$prefix/Tarnwick" "$entry" || fail "Exec in $entry: $(grep ^Exec= "$entry")"
grep -qxF "TryExec=$prefix/Tarnwick" "$entry" || fail "TryExec in $entry: $(grep ^TryExec= "$entry")"
for icon in 32x32/apps/$app_id.png scalable/apps/$app_id.svg; do
    [ -s "$scratch/default$xdg/icons/hicolor/$icon" ] || fail "no icon $icon"
done

# Pedantic: not even a note may be left.
validate_metainfo() {
    local report
    if ! report=$(appstreamcli validate --no-net --pedantic --no-color "$1" 2>&1) ||
        grep -Eq '^[EWIP]: ' <<<"$report"; then
        fail "appstreamcli validate --pedantic $1:"$'\n'"$report"
    fi
}
metainfo=$scratch/default$xdg/metainfo/$app_id.metainfo.xml
validate_metainfo "$metainfo"
cmake -DTEMPLATE="$here/$app_id.metainfo.xml.in" -DOUTPUT="$scratch/screenshot/$app_id.metainfo.xml" \
    -DVERSION=1.0.0 -DRELEASE_DATE=2026-01-31 \
    -DSCREENSHOT_URL="https://tarnwick.example/screenshot.png?size=full&format=png" -P "$here/Metainfo.cmake"
grep -q '<screenshot type="default">' "$scratch/screenshot/$app_id.metainfo.xml" ||
    fail "no screenshot listed with an address given"
validate_metainfo "$scratch/screenshot/$app_id.metainfo.xml"

# A prefix given at install time, with a space, a dollar sign and a quote:
# the entry must name that folder, quoted as a desktop entry's Exec wants.
# shellcheck disable=SC2016  # the dollar signs are the point
odd='/opt/Tarnwick $Tools/it"s'
DESTDIR=$scratch/odd cmake --install "$build" --prefix "$odd" >/dev/null
entry=$scratch/odd$xdg/applications/$app_id.desktop
[[ $xdg = "$prefix"/* ]] && entry=$scratch/odd$odd${xdg#"$prefix"}/applications/$app_id.desktop
validate_entry "$entry"
# shellcheck disable=SC2016
grep -qxF 'Exec="/opt/Tarnwick \\$Tools/it\\"s/Tarnwick"' "$entry" ||
    fail "Exec for the prefix $odd: $(grep ^Exec= "$entry")"
[ -x "$scratch/odd$odd/Tarnwick" ] || fail "the program is not in $odd"

[ $failures -eq 0 ] || exit 1
echo "desktop entry and AppStream data valid"
