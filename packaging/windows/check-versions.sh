#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Every Windows artefact shows the one version, the CMake project's: the ZIP's
# and the installer's names, the ZIP's folder, the installer's product
# version and its file versions, both programs' version resources in each,
# and tarnwick-list.exe --version (under Wine).
#
# usage: check-versions.sh VERSION ZIP MSI win32|win64
set -euo pipefail
expected=$1 zip=$2 msi=$3 arch=$4
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
here=$(cd "$(dirname "$0")" && pwd)

failures=0
check() { # WHAT SHOWN
    if [ "$2" = "$expected" ]; then
        echo "$1: $2"
    else
        echo "FAIL: $1 shows '$2', not $expected"
        failures=$((failures + 1))
    fi
}
# A program's version resource: the fixed file and product versions, then
# the text ones, each without the fourth number when it is 0.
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
        check "$1 $name ${kind#*:}" "${shown[${kind%%:*}]:-none}"
    done
}
table_value() { # TABLE KEY COLUMN: one cell of the installer's database
    msiinfo export "$msi" "$1" | tr -d '\r' | awk -F'\t' -v key="$2" -v column="$3" '$1 == key { print $column }'
}

name=${zip##*/}
check "$name's name" "$(sed -n 's/^Tarnwick-\(.*\)-win[36][24]\.zip$/\1/p' <<<"$name")"
check "${msi##*/}'s name" "$(sed -n 's/^Tarnwick-\(.*\)-win[36][24]\.msi$/\1/p' <<<"${msi##*/}")"
mkdir "$root/zip" "$root/msi"
unzip -q "$zip" -d "$root/zip"
folder=$(ls "$root/zip")
check "$name's folder" "$(sed -n 's/^Tarnwick-\(.*\)-win[36][24]$/\1/p' <<<"$folder")"
for program in Tarnwick.exe tarnwick-list.exe; do
    check_program "$name:" "$root/zip/$folder/$program"
done

check "${msi##*/}: ProductVersion" "$(table_value Property ProductVersion 2)"
(cd "$root/msi" && msiextract "$msi" >/dev/null)
for file in Tarnwick.exe:Tarnwick.exe tarnwick_list.exe:tarnwick-list.exe; do
    check "${msi##*/}: ${file#*:}'s version in the File table" \
        "$(table_value File "${file%%:*}" 5 | sed 's/\.0$//')"
    check_program "${msi##*/}:" "$(find "$root/msi" -name "${file#*:}")"
done

check "tarnwick-list.exe --version" \
    "$("$here/../../cmake/wine-run.sh" "$arch" "$root/zip/$folder/tarnwick-list.exe" --version |
        tr -d '\r' | sed 's/^tarnwick-list //')"

[ $failures -eq 0 ] || exit 1
echo "every Windows artefact shows $expected"
