#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Installs the Debian packages that are missing, with apt-get as root or
# through sudo, and does nothing when they are all there. Without arguments,
# the packages that building, running and testing on Linux need; otherwise
# the packages named, where PACKAGE:i386 adds the i386 architecture first.
# While another package manager runs (unattended upgrades on a desktop just
# booted, say), it says so and waits for it, up to TARNWICK_APT_LOCK_WAIT
# seconds (600 unless set) for each of apt-get's two steps.
#
# usage: install-deps.sh [PACKAGE...]
set -euo pipefail

if [ $# -gt 0 ]; then
    packages=("$@")
else
    packages=(
        cmake g++ make                  # scripts/build.sh
        qt6-base-dev                    # the window (app/qt)
        libxcb1-dev pkgconf             # the clipboard keeper (app/keeper), found through pkg-config
        libwayland-dev libwayland-bin   # the Wayland keeper (app/keeper): libwayland-client, wayland-scanner
        qt6-wayland                     # the window as a native Wayland client
        sway xwayland wtype wl-clipboard # the tests on sway: the compositor, input, the clipboard's reader
        mutter xdotool                  # the tests on Mutter, nested in Xvfb
        libcli11-dev nlohmann-json3-dev # tarnwick-list (cli/): its options and its JSON
        scdoc                           # the manual pages of tarnwick-list and Tarnwick
        bash-completion                 # tarnwick-list's completion test loads it
        libgtest-dev libgmock-dev       # the tests
        libbenchmark-dev                # the benchmarks (bench/)
        xvfb xauth                      # the window tests and xvfb-run, on a private X server
        python3-xlib                    # the program's tests under Xvfb and bench/startup.py
        xclip                           # the clipboard tests read the copy back with it
        xfce4-clipman dbus-daemon       # the clipboard test beside a clipboard manager, in a D-Bus session
        dbus-bin at-spi2-core python3-gi # the accessibility test: a session bus, the AT-SPI bus and its reader
        clang libclang-rt-14-dev        # scripts/fuzz.sh: clang with libFuzzer
        dpkg-dev file                   # the Debian package test: cpack's dpkg-shlibdeps and its file check
        man-db                          # the Debian package test: man and lexgrog read the manual page
        desktop-file-utils appstream    # the desktop entry and AppStream data test
        lintian devscripts              # the Debian package tests: lintian, and hardening-check
        reuse git                       # the licence test: reuse lint, over the files git knows
        diffoscope-minimal              # scripts/reproducible.sh: shows how two builds differ
        disorderfs locales              # scripts/reproducible.sh: another file order, another locale
    )
fi

missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
[ ${#missing[@]} -eq 0 ] && exit 0

sudo=()
[ "$(id -u)" -eq 0 ] || sudo=(sudo)
# Through sudo as well: sudo does not pass the caller's environment on.
apt_get=("${sudo[@]}" env DEBIAN_FRONTEND=noninteractive apt-get)
if printf '%s\n' "${missing[@]}" | grep -q ':i386$' &&
    ! dpkg --print-foreign-architectures | grep -qx i386; then
    "${sudo[@]}" dpkg --add-architecture i386
fi
lock_wait=${TARNWICK_APT_LOCK_WAIT:-600}

# Runs apt-get with the arguments given. While another package manager holds
# one of apt's locks it says so, once, and waits up to $lock_wait seconds:
# apt-get itself waits for dpkg's locks (DPkg::Lock::Timeout), and is run
# again for the package lists' lock, which "update" takes without waiting.
apt_get_waiting() {
    local deadline=$((SECONDS + lock_wait)) timeout=0 errors said=
    until errors=$("${apt_get[@]}" -o DPkg::Lock::Timeout="$timeout" "$@" 2>&1 >/dev/null); do
        if ! grep -q '^E: Could not get lock' <<<"$errors"; then
            printf '%s\n' "$errors" >&2
            return 1
        fi
        if [ -z "$said" ]; then
            echo "install-deps.sh: another package manager is running; waiting for it," \
                "up to $lock_wait s ($(grep -m1 -o 'Could not get lock.*' <<<"$errors"))"
            said=yes
        fi
        if [ "$SECONDS" -ge "$deadline" ]; then
            printf '%s\n' "$errors" >&2
            return 1
        fi
        timeout=$((deadline - SECONDS > 1 ? deadline - SECONDS : 1))
        sleep 1
    done
    [ -z "$errors" ] || printf '%s\n' "$errors" >&2
}

echo "Installing: ${missing[*]}"
apt_get_waiting update -qq
apt_get_waiting install -y -qq --no-install-recommends "${missing[@]}"
