// SPDX-License-Identifier: MIT
// Density and font look-up on Win32.
#include "app/win32/Win32Dpi.h"

#include <commctrl.h>

namespace {

// Functions of later Windows versions, looked up so that the program starts
// on earlier ones too.
template <typename Function>
Function* User32Function(const char* name) {
    // Null where this Windows version does not export the function. user32.dll is already loaded,
    // and GetModuleHandleW adds no reference to release.
    return reinterpret_cast<Function*>(
        reinterpret_cast<void*>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name)));
}

UINT SystemDpi() {
    HDC screen = GetDC(nullptr);
    const int dpi = GetDeviceCaps(screen, LOGPIXELSY);
    ReleaseDC(nullptr, screen);
    return static_cast<UINT>(dpi);
}

}  // namespace

UINT WindowDpi(HWND window) {
    using GetDpiForWindowFunction = UINT WINAPI(HWND);
    // Looked up on the first call only; a null result is kept too.
    static auto* getDpiForWindow = User32Function<GetDpiForWindowFunction>("GetDpiForWindow");
    return getDpiForWindow != nullptr ? getDpiForWindow(window) : SystemDpi();
}

LOGFONTW MessageFont(UINT dpi) {
    NONCLIENTMETRICSW metrics{};
    metrics.cbSize = sizeof metrics;
    using ForDpiFunction = BOOL WINAPI(UINT, UINT, PVOID, UINT, UINT);
    static auto* forDpi = User32Function<ForDpiFunction>("SystemParametersInfoForDpi");
    // A missing function and a failed call both fall through to the system-wide metrics below.
    if (forDpi != nullptr && forDpi(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0, dpi)) {
        return metrics.lfMessageFont;
    }
    SystemParametersInfoW(SPI_GETNONCLIENTMETRICS, sizeof metrics, &metrics, 0);
    // Those metrics are for the system's density: a height of -12 at 96 becomes -18 for 144. The
    // sign stays, as a negative height means character height.
    metrics.lfMessageFont.lfHeight = MulDiv(metrics.lfMessageFont.lfHeight, static_cast<int>(dpi),
                                            static_cast<int>(SystemDpi()));
    return metrics.lfMessageFont;
}

TSize CaptionNeeds(HWND button, HDC dc) {
    SIZE ideal{};
    if (SendMessageW(button, BCM_GETIDEALSIZE, 0, reinterpret_cast<LPARAM>(&ideal)) &&
        ideal.cx > 0) {
        return {ideal.cx, ideal.cy};
    }
    // Without common controls 6: the caption and a classic button's edges.
    wchar_t caption[64];
    GetWindowTextW(button, caption, 64);
    RECT text{};
    // Only measures. The prefix "&" is not counted, just as the button does not draw it.
    DrawTextW(dc, caption, -1, &text, DT_CALCRECT | DT_SINGLELINE);
    // An edge of 2 pixels gives 2 * (2 + 3) = 10 pixels added to both width and height.
    const int margin = 2 * (GetSystemMetrics(SM_CXEDGE) + 3);
    return {text.right + margin, text.bottom + margin};
}
