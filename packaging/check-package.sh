#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Checks the two Debian packages that cpack made from a built tree: their
# computed dependencies (none on Qt, X or a GUI for tarnwick-list), their exact
# file lists and modes, the unpacked program's folder, the programs' links and
# manual pages, the catalogue's link, and that the catalogue is a conffile
# that an unattended upgrade leaves alone once a user has edited it, that a
# removal keeps and that a purge removes (dpkg into a scratch root with a
# database of its own).
#
# usage: check-package.sh PACKAGE_DIR SOURCE_DIR PREFIX XDG_DATA_DIR WITH_SIMULATOR LINK_DIR CATALOGUE_DIR
set -euo pipefail
# shellcheck source=SCRIPTDIR/package-checks.sh
source "$(dirname "$0")/package-checks.sh"
packages=$1 source=$2 prefix=$3 xdg=$4 simulator=$5 link_dir=${6:-} catalogue_dir=${7:-}
app_id=org.tarnwick.tarnwick
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch
# dpkg runs ldconfig and start-stop-daemon, which a user's PATH may not reach.
export PATH=$PATH:/usr/local/sbin:/usr/sbin:/sbin
[[ $xdg = /* ]] || xdg=$prefix/$xdg
[[ -z $link_dir || $link_dir = /* ]] || link_dir=$prefix/$link_dir
[[ -z $catalogue_dir || $catalogue_dir = /* ]] || catalogue_dir=$prefix/$catalogue_dir
beside="$prefix/Tarnwick PID.ini"
catalogue=${catalogue_dir:+$catalogue_dir/pid.ini}
catalogue=${catalogue:-$beside}

shopt -s nullglob
list_debs=("$packages"/tarnwick-list_*.deb)
window_debs=("$packages"/tarnwick_*.deb)
all=("$packages"/*.deb "$packages"/*.ddeb)
if [ ${#list_debs[@]} -ne 1 ] || [ ${#window_debs[@]} -ne 1 ] || [ ${#all[@]} -ne 2 ]; then
    echo "FAIL: cpack made ${all[*]##*/}, not one tarnwick-list and one tarnwick package"
    exit 1
fi
list_deb=${list_debs[0]} window_deb=${window_debs[0]}
version=$(dpkg-deb -f "$list_deb" Version)

# Dependencies come from dpkg-shlibdeps, each with the version it found.
has_depends() {
    grep -Eq "(^|, )${2//+/\\+}( \\(>= [^)]+\\))?(,|$)" <<<"$(dpkg-deb -f "$1" Depends)"
}
for package in libqt6core6 libqt6gui6 libqt6widgets6 libc6 libstdc++6 libxcb1; do
    has_depends "$window_deb" "$package" || fail "tarnwick's Depends lacks $package"
done
grep -Eq "(^|, )tarnwick-list \(= ${version//+/\\+}\)(,|$)" <<<"$(dpkg-deb -f "$window_deb" Depends)" ||
    fail "tarnwick does not depend on tarnwick-list (= $version): $(dpkg-deb -f "$window_deb" Depends)"
# A headless station installs tarnwick-list without Qt, X or any GUI library.
list_depends=$(dpkg-deb -f "$list_deb" Depends)
for package in libc6 libstdc++6; do
    has_depends "$list_deb" "$package" || fail "tarnwick-list's Depends lacks $package"
done
! grep -Eiq 'qt|x11|xcb|libx|gl|gtk|wayland|tarnwick' <<<"$list_depends" ||
    fail "tarnwick-list depends on a GUI or window package: $list_depends"

# Exactly these files in each, nothing from elsewhere in the tree.
files_of() {
    dpkg-deb --fsys-tarfile "$1" | tar -t | grep -v '/$' | sed 's|^\./|/|' | sort
}
expected_files() {
    printf '%s\n' "$@" | sed 's|^/*|/|; s|//*|/|g' | sort
}
list_files=(
    "$prefix/tarnwick-list"
    "$xdg/man/man1/tarnwick-list.1.gz"
    "$xdg/doc/tarnwick-list/copyright"
    "$xdg/doc/tarnwick-list/changelog.gz"
    "$xdg/bash-completion/completions/tarnwick-list"
    "$catalogue"
)
[ "$catalogue" != "$beside" ] && list_files+=("$beside")
[ "$simulator" = ON ] && list_files+=("$prefix/libOSTREL.so")
window_files=(
    "$prefix/Tarnwick"
    "$prefix/tarnwick-clipboard-keeper"
    "$prefix/tarnwick-wayland-keeper"
    "$xdg/applications/$app_id.desktop"
    "$xdg/icons/hicolor/32x32/apps/$app_id.png"
    "$xdg/icons/hicolor/scalable/apps/$app_id.svg"
    "$xdg/metainfo/$app_id.metainfo.xml"
    "$xdg/doc/tarnwick/copyright"
    "$xdg/doc/tarnwick/changelog.gz"
    "$xdg/man/man1/Tarnwick.1.gz"
)
[ -n "$link_dir" ] && list_files+=("$link_dir/tarnwick-list") && window_files+=("$link_dir/Tarnwick")
diff <(expected_files "${list_files[@]}") <(files_of "$list_deb") ||
    fail "tarnwick-list's files differ from the expected list (< expected, > packaged)"
diff <(expected_files "${window_files[@]}") <(files_of "$window_deb") ||
    fail "tarnwick's files differ from the expected list (< expected, > packaged)"

# Modes as Debian's own packages have them, whatever umask they were made
# under: folders 0755, files 0644 or 0755, and every ar member 0644.
for deb in "$list_deb" "$window_deb"; do
    odd=$( (dpkg-deb --fsys-tarfile "$deb"; dpkg-deb --ctrl-tarfile "$deb") | tar -tv |
        awk '$1 !~ /^(drwxr-xr-x|-rw-r--r--|-rwxr-xr-x|lrwxrwxrwx)$/ { print $1, $NF }')
    [ -z "$odd" ] || fail "$(basename "$deb") has entries with odd modes:"$'\n'"$odd"
    odd=$(ar tv "$deb" | awk '$1 != "rw-r--r--" { print $1, $NF }')
    [ -z "$odd" ] || fail "$(basename "$deb") has ar members with odd modes:"$'\n'"$odd"
done

unpack_debs "$packages"
control=$packages/unpacked/control
check "tarnwick-list's conffiles" "$catalogue" "$(cat "$control/tarnwick-list/conffiles")"
[ ! -e "$control/tarnwick/conffiles" ] || fail "tarnwick has conffiles"
check "tarnwick's Recommends" qt6-wayland "$(dpkg-deb -f "$window_deb" Recommends)"

# The unpacked folder.
root=$packages/unpacked/root
program=$root$prefix/Tarnwick
[ -x "$program" ] || fail "no program at $prefix/Tarnwick"
for binary in Tarnwick tarnwick-list tarnwick-clipboard-keeper tarnwick-wayland-keeper; do
    if readelf -d "$root$prefix/$binary" | grep -Eq '\((RPATH|RUNPATH)\)'; then
        fail "$binary carries a search path: $(readelf -d "$root$prefix/$binary" | grep -E 'RPATH|RUNPATH')"
    fi
done
cmp -s "$source/data/Tarnwick PID.ini" "$root$catalogue" || fail "the catalogue is not the sample"
if [ "$catalogue" != "$beside" ]; then
    target=$(readlink "$root$beside" || true)
    [ "$target" = "$catalogue" ] || fail "$beside links to '$target', not to $catalogue"
fi

# Both programs: beside each other, found by their names alone through the
# links, each with a manual page that man shows without a warning and whose
# NAME line lexgrog (what mandb indexes with) reads.
# (check-versions.sh runs tarnwick-list --version.)
[ -x "$root$prefix/tarnwick-list" ] || fail "no program at $prefix/tarnwick-list"
for binary in tarnwick-list Tarnwick; do
    if [ -n "$link_dir" ]; then
        target=$(readlink "$root$link_dir/$binary" || true)
        [[ -z $target || $target = /* ]] || target=$(realpath -ms --relative-to="$root" "$root$link_dir/$target")
        [ "${target#/}" = "${prefix#/}/$binary" ] || fail "$link_dir/$binary links to '$target'"
    fi
    man_page=$root$xdg/man/man1/$binary.1.gz
    warnings=$(MANWIDTH=80 man --warnings -l "$man_page" 2>&1 >/dev/null) || fail "man cannot show $binary.1"
    [ -z "$warnings" ] || fail "man's warnings on $binary.1: $warnings"
    whatis=$(lexgrog "$man_page") || fail "lexgrog does not accept $binary.1: $whatis"
    grep -qF ": \"$binary - " <<<"$whatis" || fail "lexgrog reads: $whatis"
done
grep -q 'GenericVendorRead' <<<"$(MANWIDTH=80 man -l "$root$xdg/man/man1/tarnwick-list.1.gz" 2>/dev/null)" ||
    fail "tarnwick-list.1 does not say that it never sends GenericVendorRead"
grep -qxF "Exec=$prefix/Tarnwick" "$root$xdg/applications/$app_id.desktop" ||
    fail "the entry does not start $prefix/Tarnwick"
# The metadata as a reviewer reads it: each long description in paragraphs
# (a " ." line between them), every licence paragraph of the copyright file
# used by a Files paragraph, the AppStream file under the licence that it
# declares, and AppStream promising only commands that its package holds.
for deb in "$list_deb" "$window_deb"; do
    grep -qx ' \.' <<<"$(dpkg-deb -f "$deb" Description)" ||
        fail "$(basename "$deb")'s long description has no paragraph break"
done
copyright=$source/packaging/debian/copyright
unused=$(awk -v RS= '
    { n = split($0, line, "\n") }
    line[1] ~ /^Files:/ { for (i = 2; i <= n; i++) if (line[i] ~ /^License: /) used[line[i]] = 1 }
    line[1] ~ /^License: / { defined[line[1]] = 1 }
    END { for (name in defined) if (!(name in used)) printf "%s; ", name }' "$copyright")
[ -z "$unused" ] || fail "the copyright file's licence paragraphs that no Files paragraph uses: $unused"
metainfo=$root$xdg/metainfo/$app_id.metainfo.xml
declared=$(sed -n 's|.*<metadata_license>\(.*\)</metadata_license>.*|\1|p' "$metainfo")
given=$(awk -v RS= '/(^|\n)Files: packaging\/'"$app_id"'\.metainfo\.xml\.in(\n|$)/' "$copyright" |
    sed -n 's/^License: //p')
if [ -z "$declared" ] || [ "$declared" != "$given" ]; then
    fail "the AppStream file declares '$declared', the copyright file gives it '$given'"
fi
while read -r binary; do
    [[ -n $link_dir && " ${window_files[*]} " = *" $link_dir/$binary "* ]] ||
        fail "the AppStream file names the command $binary, which the tarnwick package does not hold"
done < <(sed -n 's|.*<binary>\(.*\)</binary>.*|\1|p' "$metainfo")

# A PNG's size is in its IHDR chunk, bytes 16 to 23.
size=$(od -An -tu1 -j16 -N8 "$root$xdg/icons/hicolor/32x32/apps/$app_id.png" | tr -s ' ')
[ "$size" = " 0 0 0 32 0 0 0 32" ] || fail "the 32x32 icon's width and height bytes are$size"

# An upgrade that ships a different sample stops at dpkg's question when no
# one can answer it, and with --force-confold (the README's unattended form)
# keeps the user's edited catalogue; a removal keeps it too, a purge takes it.
admin=$scratch/dpkg-root
mkdir -p "$admin/var/lib/dpkg/updates" "$admin/var/lib/dpkg/info"
touch "$admin/var/lib/dpkg/status"
dpkg_in_root() {
    dpkg --root="$admin" --log="$scratch/dpkg.log" --force-not-root --force-depends "$@"
}
dpkg_root() {
    dpkg_in_root "$@" >>"$scratch/dpkg.out" 2>&1 || { cat "$scratch/dpkg.out"; return 1; }
}
installed_version() {
    dpkg-query --admindir="$admin/var/lib/dpkg" -W -f='${Status} ${Version}' "$1" 2>/dev/null || true
}
upgrade=$scratch/upgrade
dpkg-deb -R "$list_deb" "$upgrade"
printf '\n[7777]\nNom=Shipped With The Upgrade\n' >>"$upgrade$catalogue"
sed -i 's/^Version: .*/&+upgrade/' "$upgrade/DEBIAN/control"
(cd "$upgrade" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | xargs -0 md5sum >DEBIAN/md5sums)
dpkg-deb -b "$upgrade" "$scratch/upgrade.deb" >/dev/null

dpkg_root -i "$list_deb" "$window_deb"
printf '\n[4242]\nNom=Edited By The User\n' >>"$admin$catalogue"
cp "$admin$catalogue" "$scratch/edited.ini"
if dpkg_in_root -i "$scratch/upgrade.deb" </dev/null >"$scratch/prompt.out" 2>&1; then
    fail "the upgrade over an edited catalogue went through without an answer"
fi
grep -qF 'end of file on stdin at conffile prompt' "$scratch/prompt.out" ||
    fail "the upgrade without an answer did not stop at the conffile question: $(cat "$scratch/prompt.out")"
dpkg_root --force-confold -i "$scratch/upgrade.deb" </dev/null
[ "$(installed_version tarnwick-list)" = "install ok installed $version+upgrade" ] ||
    fail "the upgrade was not installed: $(installed_version tarnwick-list)"
cmp -s "$scratch/edited.ini" "$admin$catalogue" || fail "the upgrade replaced the edited catalogue"
[ -e "$admin$catalogue.dpkg-dist" ] || fail "the upgrade's sample was not set aside as .dpkg-dist"
[ "$(readlink "$admin$beside" || true)" = "$catalogue" ] || [ "$catalogue" = "$beside" ] ||
    fail "the upgrade did not keep the link $beside"

dpkg_root --remove tarnwick tarnwick-list
cmp -s "$scratch/edited.ini" "$admin$catalogue" || fail "the removal did not keep the edited catalogue"
[ ! -e "$admin$prefix/tarnwick-list" ] || fail "the removal left $prefix/tarnwick-list"
dpkg_root --purge tarnwick-list
[ ! -e "$admin$catalogue" ] || fail "the purge left the catalogue"
[ -z "$(installed_version tarnwick-list)" ] || [[ "$(installed_version tarnwick-list)" = *not-installed* ]] ||
    fail "tarnwick-list is still known after the purge: $(installed_version tarnwick-list)"

[ $failures -eq 0 ] || exit 1
echo "packages $(basename "$list_deb") and $(basename "$window_deb") checked"
