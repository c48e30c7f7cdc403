#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Windows installer quietly in a Wine prefix of its own, checks
# the installed files, the Start-menu entry and the uninstall entry, runs the
# installed Tarnwick.exe (through ProgramUnderWine.exe) and tarnwick-list.exe
# beside the stand-in OSTREL.dll, upgrades to a newer version over an edited
# catalogue, uninstalls, and checks that nothing of Tarnwick is left.
#
# usage: test-installer.sh win32|win64 PROGRAM_FILES TARNWICK.MSI PROGRAMUNDERWINE.EXE
#            OSTREL.DLL BUILDMSI.CMAKE CMAKE [OPTION...]
# where win32 or win64 is the prefix's Windows, PROGRAM_FILES the folder the
# installer must install into ("Program Files (x86)" for the 32-bit one on
# 64-bit Windows), and CMAKE OPTION... -P BUILDMSI.CMAKE, with -DVERSION and
# -DOUTPUT added, builds an installer of another version from the same files.
set -euo pipefail

arch=$1 program_files=$2 msi=$3 program_under_wine=$4 ostrel=$5 build_msi=$6
shift 6
here=$(cd "$(dirname "$0")" && pwd)
wine_run=$here/../../cmake/wine-run.sh
source "$here/../../scripts/wine-root.sh"
# shellcheck source=SCRIPTDIR/../package-checks.sh
source "$here/../package-checks.sh"
# Wine copies Start-menu entries into the desktop's menu folders: into the
# Wine root's, removed with it, not this user's.
export XDG_DATA_HOME=$TARNWICK_WINE_ROOT/data XDG_CONFIG_HOME=$TARNWICK_WINE_ROOT/config
unset OSTREL_SIM_DEVICES OSTREL_SIM_LOG OSTREL_SIM_DELAY_MS

windows_path() { printf 'Z:%s' "${1//\//\\}"; }
wine() { "$wine_run" "$arch" "$@"; }
msiexec() {
    local status=0
    wine msiexec "$1" "$(windows_path "$2")" /qn || status=$?
    check "msiexec $1 $(basename "$2") succeeds" 0 "$status"
}

# The uninstall entries that name Tarnwick, one line each: name, version,
# publisher; 64-bit Windows keeps those of 32-bit programs apart.
uninstall_entries() {
    local view
    for view in '' 'WOW6432Node\'; do
        wine reg query "HKLM\\Software\\${view}Microsoft\\Windows\\CurrentVersion\\Uninstall" /s 2>/dev/null ||
            true
    done | tr -d '\r' |
        awk '/^HKEY/ { if (name ~ /Tarnwick/) print name "|" version "|" publisher
                       name = version = publisher = "" }
             $1 == "DisplayName" { name = substr($0, index($0, "REG_SZ") + 10) }
             $1 == "DisplayVersion" { version = substr($0, index($0, "REG_SZ") + 10) }
             $1 == "Publisher" { publisher = substr($0, index($0, "REG_SZ") + 10) }
             END { if (name ~ /Tarnwick/) print name "|" version "|" publisher }'
}

# Every file or folder of the prefix's drive that Tarnwick's name is in:
# the program's folder, its Start-menu entry, the installer's copies.
tarnwick_files() { (cd "$drive" && find . -iname '*tarnwick*' | sort); }

version=$(msi_value "$msi" Property ProductVersion 2)
wine cmd /c exit >/dev/null # makes the prefix
drive=$TARNWICK_WINE_ROOT/$arch/drive_c
folder=$drive/$program_files/Tarnwick
windows_folder="C:\\$program_files\\Tarnwick"

msiexec /i "$msi"
check "the installed files" "$(printf '%s\n' LICENSE.txt README-Windows.txt THIRD-PARTY-NOTICES.txt \
    'Tarnwick PID.ini' Tarnwick.exe tarnwick-list.exe | sort)" "$(ls "$folder" | sort)"
check "one Start-menu entry" 1 "$(tarnwick_files | grep -c '/Start Menu/Programs/Tarnwick.lnk$')"
check "the uninstall entry" "Tarnwick|$version|The Tarnwick developers" "$(uninstall_entries)"

# The installed programs, with the stand-in library put beside them as the
# maker's would be.
cp "$ostrel" "$folder/OSTREL.dll"
window=$(wine "$program_under_wine" "$windows_folder\\Tarnwick.exe" | tr -d '\r') ||
    fail "the installed Tarnwick.exe under ProgramUnderWine.exe"
printf '%s\n' "$window"
rows=$(printf '%s\n' "$window" | awk '/^rows:$/ { on = 1; next } /^[^ ]/ { on = 0 } on { print substr($0, 3) }')
list=$(wine "$windows_folder\\tarnwick-list.exe" | tr -d '\r') ||
    fail "the installed tarnwick-list.exe"
[ -n "$rows" ] || fail "the window shows device lines"
check "tarnwick-list.exe prints the window's lines" "$rows" "$list"

# An upgrade replaces the installed version, and keeps the user's catalogue.
IFS=. read -r major minor patch <<<"$version"
newer=$major.$minor.$((patch + 1))
"$@" -DVERSION="$newer" -DOUTPUT="$TARNWICK_WINE_ROOT/Tarnwick-$newer.msi" -P "$build_msi"
printf '[BEEF]\r\nNom=Edited by the user\r\n' >>"$folder/Tarnwick PID.ini"
edited=$(cat "$folder/Tarnwick PID.ini")
msiexec /i "$TARNWICK_WINE_ROOT/Tarnwick-$newer.msi"
check "the upgrade keeps the edited catalogue" "$edited" "$(cat "$folder/Tarnwick PID.ini")"
check "one uninstall entry, the newer version's" "Tarnwick|$newer|The Tarnwick developers" \
    "$(uninstall_entries)"
check "one Start-menu entry after the upgrade" 1 \
    "$(tarnwick_files | grep -c '/Start Menu/Programs/Tarnwick.lnk$')"

# The library is the user's own file, which uninstalling leaves alone.
rm "$folder/OSTREL.dll"
msiexec /x "$TARNWICK_WINE_ROOT/Tarnwick-$newer.msi"
check "nothing of Tarnwick left on the drive" "" "$(tarnwick_files)"
check "no uninstall entry left" "" "$(uninstall_entries)"

[ "$failures" -eq 0 ] && echo "installer test passed: $(basename "$msi"), upgraded to $newer"
exit $((failures > 0))
