#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# hardening-check on the three packaged programs: PIE, stack protector,
# fortified functions, read-only relocations and immediate binding.
# Control-flow protection is left out, as Debian 12's flags do not ask for it.
#
# usage: check-hardening.sh PREFIX PACKAGE_DIR
set -euo pipefail
prefix=$1 packages=$2
# shellcheck source=SCRIPTDIR/package-checks.sh
source "$(dirname "$0")/package-checks.sh"
unpack_debs "$packages"
root=$packages/unpacked/root
programs=("$root$prefix"/{Tarnwick,tarnwick-list,tarnwick-clipboard-keeper,tarnwick-wayland-keeper})
hardening-check --nocfprotection "${programs[@]}" | sed "s|$root||"
