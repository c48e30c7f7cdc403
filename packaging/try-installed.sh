#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the packages made by scripts/package.sh on this machine (as root or
# through sudo), starts the installed program by its name on a private X
# server, checks that its window appears, runs tarnwick-list by its name, and
# removes the packages again. Packages made with
# -DTARNWICK_INSTALL_SIMULATOR=ON run on the stand-in library's demo devices;
# SCREENSHOT=FILE keeps a picture of the window.
#
# usage: try-installed.sh tarnwick-list_VERSION_ARCH.deb tarnwick_VERSION_ARCH.deb
set -euo pipefail
debs=()
for deb in "$@"; do
    debs+=("$(realpath "$deb")")
done
caption="OSTREL Read Device SerialNumbers"
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"

for package in tarnwick tarnwick-list; do
    if dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed'; then
        echo "$package is installed already; this would remove it afterwards, so it stops here" >&2
        exit 1
    fi
done
tools=(xvfb xauth python3-xlib x11-utils)   # the private X server, the wait for the window, xwininfo
[ -z "${SCREENSHOT:-}" ] || tools+=(imagemagick)   # import
"$(dirname "$0")/../scripts/install-deps.sh" "${tools[@]}"
# sudo does not pass the caller's environment on.
$sudo dpkg -i "${debs[@]}" || $sudo env DEBIAN_FRONTEND=noninteractive apt-get install -f -y -qq
trap '$sudo dpkg --purge tarnwick tarnwick-list >/dev/null' EXIT
program=$(command -v Tarnwick) || { echo "the package put no Tarnwick on the command search path" >&2; exit 1; }
echo "installed: $program, a link to $(readlink -f "$program")"

log=$(mktemp)
export TRY_PROGRAM=$program TRY_CAPTION=$caption TRY_LOG=$log TRY_SCREENSHOT=${SCREENSHOT:-}
# shellcheck disable=SC2016  # the script expands its variables on the X server's side
xvfb-run -a -s "-screen 0 1024x768x24" bash -c '
    set -euo pipefail
    OSTREL_SIM_LOG="$TRY_LOG" "$TRY_PROGRAM" &
    program=$!
    # Waits on the X events for the mapped window, for 30 s at most.
    /usr/bin/python3 - <<"EOF"
import os, select, sys, time
from Xlib import X, Xatom, display
d = display.Display()
root = d.screen().root
root.change_attributes(event_mask=X.SubstructureNotifyMask)
deadline = time.monotonic() + 30
def shown():
    for w in root.query_tree().children:
        name = w.get_full_property(Xatom.WM_NAME, X.AnyPropertyType)
        if name is not None and w.get_attributes().map_state == X.IsViewable:
            value = name.value.decode() if isinstance(name.value, bytes) else str(name.value)
            if value == os.environ["TRY_CAPTION"]:
                return True
    return False
while not shown():
    while d.pending_events() == 0:
        if not select.select([d.fileno()], [], [], max(0, deadline - time.monotonic()))[0]:
            sys.exit("no window captioned " + os.environ["TRY_CAPTION"])
    d.next_event()
EOF
    xwininfo -root -tree | grep -F "\"$TRY_CAPTION\""
    if [ -n "$TRY_SCREENSHOT" ]; then
        import -window "$(xwininfo -name "$TRY_CAPTION" | awk "/Window id:/ {print \$4}")" "$TRY_SCREENSHOT"
    fi
    kill "$program"
    wait "$program" || true
'
echo "tarnwick-list, found on the command search path as $(command -v tarnwick-list):"
status=0
OSTREL_SIM_LOG="$log" tarnwick-list 2>&1 | sed 's/^/    /' || status=$?
[ "$status" -eq 0 ] || echo "    (exit status $status)"

echo "library calls of the run and of tarnwick-list:"
sed 's/^/    /' "$log"
rm -f "$log"
