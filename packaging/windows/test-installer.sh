#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Windows installer quietly in a Wine prefix of its own, checks
# the installed files, the Start-menu entry and the uninstall entry, runs the
# installed Tarnwick.exe (through ProgramUnderWine.exe) and tarnwick-list.exe
# beside the stand-in OSTREL.dll, upgrades twice over an edited catalogue,
# tries a downgrade, uninstalls, and checks that nothing of Tarnwick is left.
# Then the same into a folder of the user's choice, upgraded without naming
# the folder again.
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
# The Linux path of a folder on the prefix's drive C:.
drive_path() { printf '%s/%s' "$drive" "$(sed 's/^C:.//; s/\\/\//g' <<<"$1")"; }
wine() { "$wine_run" "$arch" "$@"; }
# msiexec STATUS /i|/x MSI [PROPERTY=VALUE...]: STATUS is the exit code
# expected, 1603 for an installation that the installer refuses, of which
# Unix keeps the low byte.
msiexec() {
    local expected=$1 option=$2 msi=$3 status=0
    shift 3
    wine msiexec "$option" "$(windows_path "$msi")" /qn "$@" || status=$?
    check "msiexec $option $(basename "$msi") $* ends with $expected" $((expected % 256)) "$status"
}

# A registry key with its subkeys, as "reg export" writes them: in UTF-16,
# whereas "reg query" writes the OEM code page, which has no "Ω". Nothing
# for a key that is not there; any other failure of reg fails, with its words.
registry() {
    local file=$TARNWICK_WINE_ROOT/export.reg words status=0
    rm -f "$file"
    words=$(wine reg export "$1" "$(windows_path "$file")" /y 2>&1 | tr -d '\r') || status=$?
    if [ "$status" -ne 0 ]; then
        [ "$words" != "reg: Unable to find the specified registry key" ] || return 0
        echo "reg export $1 ended with status $status: $words" >&2
        return 1
    fi
    iconv -f UTF-16 -t UTF-8 "$file" | tr -d '\r' | grep -v '^Windows Registry Editor\|^$'
}
# The uninstall entries that name Tarnwick, one line each: name, version,
# publisher, folder; 64-bit Windows keeps those of 32-bit programs apart.
uninstall_entries() {
    local view
    for view in '' 'WOW6432Node\'; do
        registry "HKLM\\Software\\${view}Microsoft\\Windows\\CurrentVersion\\Uninstall" || return
    done |
        awk 'function entry() { if (value["DisplayName"] ~ /Tarnwick/)
                                    print value["DisplayName"] "|" value["DisplayVersion"] "|" \
                                          value["Publisher"] "|" value["InstallLocation"]
                                split("", value) }
             /^\[/ { entry() }
             /^"[A-Za-z]+"="/ { i = index($0, "\"=\"")
                                text = substr($0, i + 3, length($0) - i - 3)
                                gsub(/\\\\/, "\\", text)
                                value[substr($0, 2, i - 2)] = text }
             END { entry() }'
}
# Tarnwick's own registry keys, in either view.
registry_keys() {
    local view
    for view in '' 'WOW6432Node\'; do
        registry "HKLM\\Software\\${view}Tarnwick" || return
    done
}

# Every file or folder of the prefix's drive that Tarnwick's name is in:
# the program's folder (the chosen one "Tärnwick"), its Start-menu entry,
# the installer's copies.
tarnwick_files() { (cd "$drive" && find . -iname '*tarnwick*' -o -iname '*tärnwick*' | sort); }
start_menu_entries() { tarnwick_files | grep -c '/Start Menu/Programs/Tarnwick.lnk$' || true; }

# check_eventually WHAT EXPECTED COMMAND...: check, with COMMAND's output
# read again, every half second for up to 10 seconds, until it is read and is
# the one expected. Under load, an upgrade's uninstall entry was once read as
# missing right after msiexec had ended, and was there a few seconds later.
check_eventually() {
    local what=$1 expected=$2 actual read tries=20
    shift 2
    until read=failed && actual=$("$@") && read=ok && [ "$actual" = "$expected" ] ||
        [ $((tries -= 1)) -eq 0 ]; do
        sleep 0.5
    done
    if [ "$read" = ok ]; then
        check "$what" "$expected" "$actual"
    else
        fail "$what: the registry could not be read"
    fi
}

# check_installed VERSION WINDOWS_FOLDER: that version is the one installed,
# in that folder, with its Start-menu entry and the edited catalogue.
check_installed() {
    local folder
    folder=$(drive_path "$2")
    check "$1 in $2: the installed files" "$(printf '%s\n' LICENSE.txt README-Windows.txt \
        THIRD-PARTY-NOTICES.txt 'Tarnwick PID.ini' Tarnwick.exe tarnwick-list.exe | sort)" \
        "$(cd "$folder" && ls | grep -v '^OSTREL.dll$' | sort)"
    check_eventually "$1 in $2: one uninstall entry, with the folder" \
        "Tarnwick|$1|The Tarnwick developers|$2\\" uninstall_entries
    check "$1 in $2: one Start-menu entry" 1 "$(start_menu_entries)"
    check "$1 in $2: the edited catalogue kept" "$edited" "$(cat "$folder/Tarnwick PID.ini")"
}
check_nothing_left() {
    check "$1: nothing of Tarnwick left on the drive" "" "$(tarnwick_files)"
    check_eventually "$1: no uninstall entry left" "" uninstall_entries
    check_eventually "$1: no registry key left" "" registry_keys
}
edit_catalogue() { # WINDOWS_FOLDER
    local catalogue
    catalogue=$(drive_path "$1")/'Tarnwick PID.ini'
    printf '[BEEF]\r\nNom=Edited by the user\r\n' >>"$catalogue"
    edited=$(cat "$catalogue")
}

version=$(msi_value "$msi" Property ProductVersion 2)
IFS=. read -r major minor patch <<<"$version"
versions=("$version" "$major.$minor.$((patch + 1))" "$major.$minor.$((patch + 2))")
msis=("$msi")
for newer in "${versions[@]:1}"; do
    msis+=("$TARNWICK_WINE_ROOT/Tarnwick-$newer.msi")
    "$@" -DVERSION="$newer" -DOUTPUT="${msis[-1]}" -P "$build_msi"
done

wine cmd /c exit >/dev/null # makes the prefix
drive=$TARNWICK_WINE_ROOT/$arch/drive_c
windows_folder="C:\\$program_files\\Tarnwick"
folder=$(drive_path "$windows_folder")

msiexec 0 /i "$msi"
edited=$(cat "$folder/Tarnwick PID.ini")
check_installed "$version" "$windows_folder"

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

# Each upgrade replaces the installed version and keeps the user's catalogue;
# after each, the first version is refused.
edit_catalogue "$windows_folder"
for i in 1 2; do
    msiexec 0 /i "${msis[$i]}"
    check_installed "${versions[$i]}" "$windows_folder"
    msiexec 1603 /i "$msi"
    check_installed "${versions[$i]}" "$windows_folder"
done

# The library is the user's own file, which uninstalling leaves alone.
rm "$folder/OSTREL.dll"
msiexec 0 /x "${msis[2]}"
check_nothing_left "after the upgrades"

# A folder of the user's choice, outside the ANSI code page, is where the
# upgrade goes too.
chosen='C:\Prüf Ordner\Tärnwick Ω'
msiexec 0 /i "$msi" "INSTALLDIR=$chosen"
edit_catalogue "$chosen"
check_installed "$version" "$chosen"
msiexec 0 /i "${msis[1]}"
check_installed "${versions[1]}" "$chosen"
msiexec 0 /x "${msis[1]}"
check_nothing_left "after the upgrade in the chosen folder"

[ "$failures" -eq 0 ] &&
    echo "installer test passed: $(basename "$msi"), upgraded to ${versions[1]} and ${versions[2]}"
exit $((failures > 0))
