# SPDX-License-Identifier: MIT
# shellcheck shell=bash
# Sourced by the package checks (check-package.sh, check-versions.sh,
# windows/test-installer.sh and windows/check-packages.sh): their one way to
# report, and the one way to unpack an artefact. Every helper takes what it works on first.

failures=0
# A command that stops the check (set -e) names itself, in functions and
# subshells too, where it would end the check without a word.
set -E
trap 'echo "FAIL: ${0##*/} line $LINENO: \"$BASH_COMMAND\" ended with status $?" >&2' ERR
# fail MESSAGE...: one more failure; the check goes on.
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}
# check WHAT EXPECTED ACTUAL: a failure, with the difference, where they differ.
check() {
    [ "$2" = "$3" ] && return
    fail "$1"
    diff <(printf '%s\n' "$2") <(printf '%s\n' "$3") | sed 's/^/    /' || true
}

# unpack ARTEFACT FOLDER: a Debian package's files, a ZIP's or an installer's
# into FOLDER.
unpack() {
    mkdir -p "$2"
    case $1 in
        *.deb) dpkg-deb -x "$1" "$2" ;;
        *.zip) unzip -q "$1" -d "$2" ;;
        *.msi) (cd "$2" && msiextract "$(realpath "$1")" >/dev/null) ;;
        *) echo "unpack: $1 is no package, ZIP or installer" >&2; return 1 ;;
    esac
}

# unpack_debs PACKAGE_DIR: every Debian package of PACKAGE_DIR unpacked into
# PACKAGE_DIR/unpacked, once for all the checks of one set of packages (a new
# set comes in a new folder): root/ holds their files together, control/NAME/
# each one's control files. Checks that run at once each unpack a copy; the
# first to finish keeps its own.
unpack_debs() {
    local new deb
    [ ! -d "$1/unpacked" ] || return 0
    new=$(mktemp -d "$1/unpacking.XXXXXX")
    mkdir "$new/control"
    for deb in "$1"/*.deb; do
        unpack "$deb" "$new/root" && dpkg-deb -e "$deb" "$new/control/$(dpkg-deb -f "$deb" Package)" ||
            { rm -rf "$new"; return 1; }
    done
    mv -T "$new" "$1/unpacked" 2>/dev/null || rm -rf "$new"
}

# msi_value MSI TABLE KEY COLUMN: one cell of the installer's database.
msi_value() {
    msiinfo export "$1" "$2" | tr -d '\r' | awk -F'\t' -v key="$3" -v column="$4" '$1 == key { print $column }'
}
