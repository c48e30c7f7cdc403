#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# What Windows shows of a Windows build's ZIP and installer without
# installing them: the CR LF line ends of the text files and of the
# catalogue that users edit (Notepad before Windows 10 1809 knows no other),
# the program's icon in every size Explorer and the task bar ask for, and a
# plain Start-menu shortcut to the program, with its icon, that never starts
# a repair.
#
# usage: check-packages.sh PACKAGE_DIR   (PACKAGE_DIR holds one ZIP and one installer)
set -euo pipefail
packages=$1
root=$(mktemp -d)
trap 'rm -rf "$root"' EXIT
zip=$(echo "$packages"/Tarnwick-*.zip) msi=$(echo "$packages"/Tarnwick-*.msi)
[ -f "$zip" ] && [ -f "$msi" ] || { echo "FAIL: not one ZIP and one installer in $packages"; exit 1; }
# shellcheck source=SCRIPTDIR/../package-checks.sh
source "$(dirname "$0")/../package-checks.sh"
unpack "$zip" "$root/zip"
unpack "$msi" "$root/msi"

texts=(LICENSE.txt README-Windows.txt THIRD-PARTY-NOTICES.txt 'Tarnwick PID.ini')
for package in zip msi; do
    for text in "${texts[@]}"; do
        file=$(find "$root/$package" -name "$text" -type f -print -quit)
        if [ -z "$file" ]; then
            fail "$package: no $text"
        elif ! cmp -s <(tr -d '\r' <"$file" | sed 's/$/\r/') "$file"; then
            fail "$package: $text has a line that does not end with CR LF"
        fi
    done
done

# Each image's width and height, one "WxH" per line.
icon_sizes() { icotool -l "$1" | sed -n 's/.*--width=\([0-9]*\) --height=\([0-9]*\).*/\1x\2/p' | sort -n; }
sizes=$(printf '%s\n' 16x16 24x24 32x32 48x48 256x256)
exe=$(find "$root/zip" -name Tarnwick.exe -print -quit)
wrestool -x -t 14 "$exe" >"$root/program.ico"
msiinfo extract "$msi" Icon.Tarnwick.ico >"$root/installer.ico"
for icon in program installer; do
    shown=$(icon_sizes "$root/$icon.ico")
    [ "$shown" = "$sizes" ] || fail "the $icon's icon has the images" $shown
done

shortcut=$(msiinfo export "$msi" Shortcut | tr -d '\r' | awk -F'\t' 'NR > 3 { print $2, $5, $9 }')
[ "$shortcut" = "ProgramMenuFolder [#Tarnwick.exe] Tarnwick.ico" ] ||
    fail "the Shortcut table's folder, target and icon: $shortcut"

[ $failures -eq 0 ] || exit 1
echo "CR LF in ${texts[*]}; icons of $(echo $sizes); a plain shortcut to Tarnwick.exe"
