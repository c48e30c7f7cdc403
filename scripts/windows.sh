#!/usr/bin/env bash
# SPDX-License-Identifier: MIT
# Builds the Windows executables, 32-bit into build-win32/ and 64-bit into
# build-win64/, with Debian's mingw-w64 cross compilers, runs the tests of both
# at once under Wine, each tree in a private prefix that is removed afterwards
# with what Wine left in the temporary folder, and packs each into a ZIP for
# Windows users beside the installer that the build makes. Installs the Debian
# packages it needs first (as root, or through sudo). The ZIPs and installers
# are the same bytes from build to build of one commit: their dates are the
# build's SOURCE_DATE_EPOCH (cmake/SourceDateEpoch.cmake), by default the last
# commit's time.
#
# usage: windows.sh [--no-tests]   (--no-tests builds no tests, and packs only)
set -euo pipefail
cd "$(dirname "$0")/.."
run_tests=1 build_tests=ON
[ "${1:-}" != --no-tests ] || run_tests='' build_tests=OFF

packages=(
    cmake make                                # building
    g++-mingw-w64-i686 g++-mingw-w64-x86-64   # the cross compilers
    libgtest-dev                              # GoogleTest's sources, built for Windows
    libcli11-dev nlohmann-json3-dev           # tarnwick-list.exe: header-only, for Windows too
    librsvg2-bin icoutils                     # the icon, drawn from its SVG, and its test
    wine wine32:i386 wine64                   # the tests, under Wine
    xvfb xauth                                # xvfb-run: the window tests' X server
    wixl msitools faketime                    # the installers (packaging/windows/BuildMsi.cmake) and their test
    strip-nondeterminism                      # the ZIPs' dates and order
    python3-pefile unzip                      # the version check (packaging/check-versions.sh)
)
scripts/install-deps.sh "${packages[@]}"

source scripts/wine-root.sh

builds=(build-win32 build-win64)
for target in i686:win32 x86_64:win64; do
    build=build-${target#*:}
    cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="cmake/toolchain-mingw-${target%:*}.cmake" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo -DTARNWICK_BUILD_TESTS=$build_tests >/dev/null
    # The date that the build chose, for the programs' link time stamps and
    # the ZIP's dates as well.
    SOURCE_DATE_EPOCH=$(cat "$build/source-date-epoch")
    export SOURCE_DATE_EPOCH
    cmake --build "$build" --parallel "$(nproc)"
done

# Both trees' tests at once: each has an X server and a Wine prefix of its
# own, so their window tests, one at a time within a tree for the desktop's
# sake, do not meet. Mostly they wait for Wine, so together they take little
# longer than one. Each tree's output comes whole, once it has finished.
if [ -n "$run_tests" ]; then
    pids=()
    for i in "${!builds[@]}"; do
        # The window's tests and the program's run need an X server. Each run
        # looks for a free display from a number of its own, so that the two,
        # started together, never pick the same one.
        xvfb-run -a -n $((100 + 100 * i)) -s "-screen 0 1280x1024x24" \
            ctest --test-dir "${builds[$i]}" --output-on-failure --parallel "$(nproc)" \
            >"${builds[$i]}/ctest.log" 2>&1 &
        pids+=($!)
    done
    status=0
    for i in "${!builds[@]}"; do
        wait "${pids[$i]}" || status=1
        cat "${builds[$i]}/ctest.log"
    done
    [ "$status" -eq 0 ] || exit 1
fi

for build in "${builds[@]}"; do
    (
        cd "$build"
        SOURCE_DATE_EPOCH=$(cat source-date-epoch)
        cpack -G ZIP >/dev/null
        strip-nondeterminism --type zip --timestamp "$SOURCE_DATE_EPOCH" Tarnwick-*.zip
        ls "$PWD"/Tarnwick-*.zip "$PWD"/Tarnwick-*.msi
    )
done
