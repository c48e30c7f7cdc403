#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Debian's package checker on the packages in PACKAGE_DIR: no error, warning,
# information or pedantic tag but those that a package's own overrides file
# names, each with its reason.
#
# usage: check-lintian.sh PACKAGE_DIR
set -euo pipefail
shopt -s nullglob
debs=("$1"/*.deb)
[ ${#debs[@]} -gt 0 ] || { echo "FAIL: no package in $1"; exit 1; }
# Lintian warns on stderr that it runs as root; that is no finding.
lintian --info --pedantic --fail-on error,warning,info,pedantic "${debs[@]}" 2> >(grep -v 'running with root privileges' >&2)
echo "lintian: ${debs[*]##*/} clean"
