// SPDX-License-Identifier: MIT
// The screen density of a window, the desktop's message font at a density,
// and the size that a button's caption needs in it.
#pragma once

#include <windows.h>

#include "app/core/MainFormLayout.h"

// The density that the layout's figures are given for.
constexpr double DesignDpi = 96;

// The window's dots per inch: its monitor's where the system knows
// per-monitor densities, the system's otherwise.
UINT WindowDpi(HWND window);

// The desktop's message font, sized for `dpi`.
LOGFONTW MessageFont(UINT dpi);

// The size that the button's caption needs with the style's margins, in the
// font selected into `dc`.
TSize CaptionNeeds(HWND button, HDC dc);
