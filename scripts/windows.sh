#!/usr/bin/env bash
# Builds the Windows executables, 32-bit into build-win32/ and 64-bit into
# build-win64/, with Debian's mingw-w64 cross compilers, runs their tests under
# Wine in a private prefix that is removed afterwards, and packs each into a
# ZIP for Windows users. Installs the Debian packages it needs first (as root,
# or through sudo).
set -euo pipefail
cd "$(dirname "$0")/.."

packages=(
    cmake make
    g++-mingw-w64-i686 g++-mingw-w64-x86-64
    libgtest-dev
    python3
    wine wine32:i386 wine64
    xvfb xauth
)
sudo=""
[ "$(id -u)" -eq 0 ] || sudo="sudo"
missing=()
for package in "${packages[@]}"; do
    dpkg-query -W -f='${Status}' "$package" 2>/dev/null | grep -q 'install ok installed' ||
        missing+=("$package")
done
if [ ${#missing[@]} -gt 0 ]; then
    echo "Installing: ${missing[*]}"
    # wine32 is an i386 package.
    dpkg --print-foreign-architectures | grep -qx i386 || $sudo dpkg --add-architecture i386
    $sudo apt-get update -qq
    DEBIAN_FRONTEND=noninteractive $sudo apt-get install -y -qq --no-install-recommends \
        "${missing[@]}" >/dev/null
fi

TARNWICK_WINE_ROOT=$(mktemp -d "${TMPDIR:-/tmp}/tarnwick-wine.XXXXXX")
export TARNWICK_WINE_ROOT
cleanup() {
    for prefix in "$TARNWICK_WINE_ROOT"/win32 "$TARNWICK_WINE_ROOT"/win64; do
        [ -d "$prefix" ] && WINEPREFIX=$prefix /usr/lib/wine/wineserver -k 2>/dev/null || true
    done
    rm -rf "$TARNWICK_WINE_ROOT"
}
trap cleanup EXIT

for target in i686:win32 x86_64:win64; do
    build=build-${target#*:}
    cmake -S . -B "$build" -DCMAKE_TOOLCHAIN_FILE="cmake/toolchain-mingw-${target%:*}.cmake" \
        -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
    cmake --build "$build" --parallel "$(nproc)"
    # The window's tests and the program's run need an X server.
    xvfb-run -a -s "-screen 0 1280x1024x24" \
        ctest --test-dir "$build" --output-on-failure --parallel "$(nproc)"
    (cd "$build" && cpack -G ZIP >/dev/null && ls "$PWD"/Tarnwick-*.zip)
done
