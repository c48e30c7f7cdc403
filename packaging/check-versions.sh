#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every artefact shows the one version, the CMake project's. The Debian
# packages: each package's Version field and changelog, tarnwick-list
# --version, the manual page's footer and the AppStream release. A Windows
# build's ZIP and installer: their names, the ZIP's folder, the installer's
# product version and file versions, both programs' version resources in
# each, and tarnwick-list.exe --version under Wine. Each artefact is one
# `check` line below.
#
# usage: check-versions.sh VERSION PACKAGE_DIR [win32|win64]
# (with the Windows build's architecture, PACKAGE_DIR holds its ZIP and installer)
set -euo pipefail
expected=$1 packages=$2 windows=${3:-}
here=$(cd "$(dirname "$0")" && pwd)
# shellcheck source=SCRIPTDIR/package-checks.sh
source "$here/package-checks.sh"
shopt -s nullglob
debs=("$packages"/*.deb)
zips=("$packages"/Tarnwick-*.zip)
msis=("$packages"/Tarnwick-*.msi)
if [ -n "$windows" ]; then
    [ ${#zips[@]} -eq 1 ] && [ ${#msis[@]} -eq 1 ] ||
        { echo "FAIL: not one ZIP and one installer in $packages"; exit 1; }
else
    [ ${#debs[@]} -gt 0 ] || { echo "FAIL: no package in $packages"; exit 1; }
fi

# The first plain file of the unpacked packages with that name.
unpacked() {
    find "$root" -name "$1" -type f -print -quit
}

# A Windows program's version resource: the fixed file and product versions,
# then the text ones, each without the fourth number when it is 0.
resource_versions() {
    /usr/bin/python3 - "$1" <<'EOF'
import sys
import pefile

pe = pefile.PE(sys.argv[1])
fixed = pe.VS_FIXEDFILEINFO[0]
for high, low in ((fixed.FileVersionMS, fixed.FileVersionLS),
                  (fixed.ProductVersionMS, fixed.ProductVersionLS)):
    print(f"{high >> 16}.{high & 0xFFFF}.{low >> 16}", end="")
    print(f".{low & 0xFFFF}" if low & 0xFFFF else "")
strings = {key.decode(): value.decode()
           for info in pe.FileInfo[0] if info.Key == b"StringFileInfo"
           for table in info.StringTable for key, value in table.entries.items()}
print(strings.get("FileVersion", "none"))
print(strings.get("ProductVersion", "none"))
EOF
}
check_program() { # WHERE FILE
    local name=${2##*/} kind shown
    mapfile -t shown < <(resource_versions "$2")
    for kind in 0:"fixed file version" 1:"fixed product version" 2:"FileVersion text" 3:"ProductVersion text"; do
        check "$1 $name ${kind#*:}" "$expected" "${shown[${kind%%:*}]:-none}"
    done
}

if [ -n "$windows" ]; then
    zip=${zips[0]} msi=${msis[0]}
    root=$(mktemp -d)
    trap 'rm -rf "$root"' EXIT
    check "${zip##*/}'s name" "$expected" "$(sed -n 's/^Tarnwick-\(.*\)-win[36][24]\.zip$/\1/p' <<<"${zip##*/}")"
    check "${msi##*/}'s name" "$expected" "$(sed -n 's/^Tarnwick-\(.*\)-win[36][24]\.msi$/\1/p' <<<"${msi##*/}")"
    unpack "$zip" "$root/zip"
    folder=$(ls "$root/zip")
    check "${zip##*/}'s folder" "$expected" "$(sed -n 's/^Tarnwick-\(.*\)-win[36][24]$/\1/p' <<<"$folder")"
    for program in Tarnwick.exe tarnwick-list.exe; do
        check_program "${zip##*/}:" "$root/zip/$folder/$program"
    done
    check "${msi##*/}: ProductVersion" "$expected" "$(msi_value "$msi" Property ProductVersion 2)"
    unpack "$msi" "$root/msi"
    for file in Tarnwick.exe:Tarnwick.exe tarnwick_list.exe:tarnwick-list.exe; do
        check "${msi##*/}: ${file#*:}'s version in the File table" "$expected" \
            "$(msi_value "$msi" File "${file%%:*}" 5 | sed 's/\.0$//')"
        check_program "${msi##*/}:" "$(find "$root/msi" -name "${file#*:}")"
    done
    check "tarnwick-list.exe --version" "$expected" \
        "$("$here/../cmake/wine-run.sh" "$windows" "$root/zip/$folder/tarnwick-list.exe" --version |
            tr -d '\r' | sed 's/^tarnwick-list //')"
else
    for deb in "${debs[@]}"; do
        check "${deb##*/}: Version" "$expected" "$(dpkg-deb -f "$deb" Version)"
    done
    unpack_debs "$packages"
    root=$packages/unpacked/root
    for changelog in "$root"/usr/share/doc/*/changelog.gz; do
        check "${changelog#"$root"}" "$expected" "$(zcat "$changelog" | sed -n '1s/^[a-z0-9.+-]* (\([^)]*\)).*/\1/p')"
    done
    program=$(find "$root" -name tarnwick-list -type f -perm -u+x -print -quit)
    check "tarnwick-list --version" "$expected" "$("$program" --version | sed 's/^tarnwick-list //')"
    check "tarnwick-list.1" "$expected" "$(zcat "$(unpacked tarnwick-list.1.gz)" | sed -n 's/^\.TH .* "Tarnwick \([^"]*\)".*/\1/p')"
    check "AppStream release" "$expected" "$(sed -n 's/.*<release version="\([^"]*\)".*/\1/p' "$(unpacked '*.metainfo.xml')")"
fi

[ $failures -eq 0 ] || exit 1
echo "every artefact shows $expected"
