#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Makes the two Debian packages from a configured and built tree with cpack,
# into OUT_DIR (the tree itself when not given).
#
# cpack writes the packages' folders, and the ar members of each .deb, with
# the modes that the umask gives them, so the umask is set here, whatever the
# caller's: the bytes must not depend on who builds them.
#
# usage: make-packages.sh BUILD_DIR [OUT_DIR]
set -euo pipefail
build=$(cd "$1" && pwd)
out=${2:-$build}
umask 022
cpack --config "$build/CPackConfig.cmake" -G DEB -B "$out"
