#!/usr/bin/env bash
# Installs the Debian packages that building, running and testing need;
# does nothing when they are all there. Runs apt-get as root or through sudo.
set -euo pipefail

packages=(
    cmake g++ make pkgconf
    libgtest-dev libgmock-dev libbenchmark-dev
    qt6-base-dev
    xvfb xauth python3-xlib
    x11-utils imagemagick
    clang libclang-rt-14-dev
    dpkg-dev desktop-file-utils appstream
)

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
echo "Installing: ${missing[*]}"
$sudo apt-get update -qq
DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
