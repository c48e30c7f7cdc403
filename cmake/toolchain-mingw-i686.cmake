# SPDX-License-Identifier: MIT
# Cross build for 32-bit Windows with Debian's mingw-w64; tests run under Wine.
set(MINGW_TRIPLET i686-w64-mingw32)
set(MINGW_PROCESSOR x86)
set(MINGW_WINEARCH win32)
include(${CMAKE_CURRENT_LIST_DIR}/MinGW.cmake)
