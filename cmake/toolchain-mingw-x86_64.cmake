# SPDX-License-Identifier: MIT
# Cross build for 64-bit Windows with Debian's mingw-w64; tests run under Wine.
set(MINGW_TRIPLET x86_64-w64-mingw32)
set(MINGW_PROCESSOR AMD64)
set(MINGW_WINEARCH win64)
include(${CMAKE_CURRENT_LIST_DIR}/MinGW.cmake)
