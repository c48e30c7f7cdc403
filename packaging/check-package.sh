#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the Debian package from a built tree with cpack and checks it: its
# computed dependencies, its exact file list, the unpacked program's folder,
# tarnwick-list with its link and its manual page, and that the catalogue is a conffile that an upgrade leaves alone once a
# user has edited it (dpkg into a scratch root with a database of its own).
#
# usage: check-package.sh BUILD_DIR SOURCE_DIR PREFIX XDG_DATA_DIR WITH_SIMULATOR LINK_DIR
set -euo pipefail
build=$1 source=$2 prefix=$3 xdg=$4 simulator=$5 link_dir=${6:-}
app_id=org.tarnwick.Tarnwick
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
export HOME=$scratch
# dpkg runs ldconfig and start-stop-daemon, which a user's PATH may not reach.
export PATH=$PATH:/usr/local/sbin:/usr/sbin:/sbin
[[ $xdg = /* ]] || xdg=$prefix/$xdg
[[ -z $link_dir || $link_dir = /* ]] || link_dir=$prefix/$link_dir
catalogue="$prefix/Tarnwick PID.ini"

failures=0
fail() {
    echo "FAIL: $*"
    failures=$((failures + 1))
}

if ! cpack --config "$build/CPackConfig.cmake" -G DEB -B "$scratch/out" >"$scratch/cpack.log" 2>&1; then
    cat "$scratch/cpack.log"
    exit 1
fi
debs=("$scratch"/out/*.deb)
[ ${#debs[@]} -eq 1 ] || { echo "FAIL: cpack made ${#debs[@]} packages"; exit 1; }
deb=${debs[0]}

# Dependencies come from dpkg-shlibdeps, each with the version it found.
depends=$(dpkg-deb -f "$deb" Depends)
for package in libqt6core6 libqt6gui6 libqt6widgets6 libc6 libstdc++6; do
    grep -Eq "(^|, )${package//+/\\+} \(>= [^)]+\)" <<<"$depends" || fail "Depends lacks $package: $depends"
done
# The clipboard keeper's; libxcb1's shlibs file names no version.
grep -Eq "(^|, )libxcb1( |,|$)" <<<"$depends" || fail "Depends lacks libxcb1: $depends"

# Exactly these files, nothing from elsewhere in the tree.
expected=(
    "$prefix/Tarnwick"
    "$prefix/tarnwick-list"
    "$xdg/man/man1/tarnwick-list.1.gz"
    "$xdg/bash-completion/completions/tarnwick-list"
    "$prefix/tarnwick-clipboard-keeper"
    "$catalogue"
    "$prefix/Tarnwick.png"
    "$xdg/applications/$app_id.desktop"
    "$xdg/icons/hicolor/32x32/apps/$app_id.png"
    "$xdg/icons/hicolor/scalable/apps/$app_id.svg"
    "$xdg/metainfo/$app_id.metainfo.xml"
)
[ "$simulator" = ON ] && expected+=("$prefix/libOSTREL.so")
[ -n "$link_dir" ] && expected+=("$link_dir/tarnwick-list")
diff <(printf '%s\n' "${expected[@]}" | sed 's|^/*|/|; s|//*|/|g' | sort) \
     <(dpkg-deb --fsys-tarfile "$deb" | tar -t | grep -v '/$' | sed 's|^\./|/|' | sort) ||
    fail "the package's files differ from the expected list (< expected, > packaged)"

dpkg-deb -e "$deb" "$scratch/control"
[ "$(cat "$scratch/control/conffiles")" = "$catalogue" ] ||
    fail "conffiles: $(cat "$scratch/control/conffiles")"

# The unpacked folder.
root=$scratch/root
dpkg-deb -x "$deb" "$root"
program=$root$prefix/Tarnwick
[ -x "$program" ] || fail "no program at $prefix/Tarnwick"
if readelf -d "$program" | grep -Eq '\((RPATH|RUNPATH)\)'; then
    fail "the program carries a search path: $(readelf -d "$program" | grep -E 'RPATH|RUNPATH')"
fi
cmp -s "$source/data/Tarnwick PID.ini" "$root$catalogue" || fail "the catalogue is not the sample"

# tarnwick-list: beside the program, found by its name alone through the link,
# with a manual page that man shows without a warning and whose NAME line
# lexgrog (what mandb indexes with) reads.
version=$("$root$prefix/tarnwick-list" --version) || fail "tarnwick-list --version failed"
[ "$version" = "tarnwick-list $(dpkg-deb -f "$deb" Version)" ] || fail "tarnwick-list --version: $version"
if [ -n "$link_dir" ]; then
    target=$(readlink "$root$link_dir/tarnwick-list" || true)
    [ "$target" = "$prefix/tarnwick-list" ] || fail "$link_dir/tarnwick-list links to '$target'"
fi
man_page=$root$xdg/man/man1/tarnwick-list.1.gz
warnings=$(MANWIDTH=80 man --warnings -l "$man_page" 2>&1 >/dev/null) || fail "man cannot show tarnwick-list.1"
[ -z "$warnings" ] || fail "man's warnings on tarnwick-list.1: $warnings"
MANWIDTH=80 man -l "$man_page" 2>/dev/null | grep -q 'GenericVendorRead' ||
    fail "tarnwick-list.1 does not say that it never sends GenericVendorRead"
whatis=$(lexgrog "$man_page") || fail "lexgrog does not accept tarnwick-list.1: $whatis"
grep -qF ': "tarnwick-list - list the USB devices' <<<"$whatis" || fail "lexgrog reads: $whatis"
grep -qxF "Exec=$prefix/Tarnwick" "$root$xdg/applications/$app_id.desktop" ||
    fail "the entry does not start $prefix/Tarnwick"
# A PNG's size is in its IHDR chunk, bytes 16 to 23.
size=$(od -An -tu1 -j16 -N8 "$root$xdg/icons/hicolor/32x32/apps/$app_id.png" | tr -s ' ')
[ "$size" = " 0 0 0 32 0 0 0 32" ] || fail "the 32x32 icon's width and height bytes are$size"

# An upgrade that ships a different sample keeps the user's edited catalogue.
admin=$scratch/dpkg-root
mkdir -p "$admin/var/lib/dpkg/updates" "$admin/var/lib/dpkg/info"
touch "$admin/var/lib/dpkg/status"
dpkg_root() {
    dpkg --root="$admin" --log="$scratch/dpkg.log" --force-not-root --force-depends \
        --force-confold "$@" >>"$scratch/dpkg.out" 2>&1 || { cat "$scratch/dpkg.out"; return 1; }
}
upgrade=$scratch/upgrade
dpkg-deb -R "$deb" "$upgrade"
printf '\n[7777]\nNom=Shipped With The Upgrade\n' >>"$upgrade$catalogue"
sed -i 's/^Version: .*/&+upgrade/' "$upgrade/DEBIAN/control"
(cd "$upgrade" && find . -path ./DEBIAN -prune -o -type f -printf '%P\0' | xargs -0 md5sum >DEBIAN/md5sums)
dpkg-deb -b "$upgrade" "$scratch/upgrade.deb" >/dev/null

dpkg_root -i "$deb"
printf '\n[4242]\nNom=Edited By The User\n' >>"$admin$catalogue"
cp "$admin$catalogue" "$scratch/edited.ini"
dpkg_root -i "$scratch/upgrade.deb"
[ "$(dpkg-query --admindir="$admin/var/lib/dpkg" -W -f='${Version}' tarnwick)" = "$(dpkg-deb -f "$deb" Version)+upgrade" ] ||
    fail "the upgrade was not installed"
cmp -s "$scratch/edited.ini" "$admin$catalogue" || fail "the upgrade replaced the edited catalogue"
[ -e "$admin$catalogue.dpkg-dist" ] || fail "the upgrade's sample was not set aside as .dpkg-dist"

[ $failures -eq 0 ] || exit 1
echo "package $(basename "$deb") checked"
