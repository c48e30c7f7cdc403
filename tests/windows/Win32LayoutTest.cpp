// SPDX-License-Identifier: MIT
// The Win32 window's child windows: their placement for the window's size,
// the stacking order where they overlap, and the splitter.
#include <gtest/gtest.h>
#include <windows.h>

#include "app/win32/Win32Dpi.h"
#include "tests/windows/Win32WindowFixture.h"

namespace {

TEST_F(Win32WindowTest, ChildWindowsFollowTheLayoutAtTheDesignSizeAndAfterAResize) {
    Create();
    const double scale = window->PixelScale();
    EXPECT_GE(window->ScaleFactor(), 1.0);
    EXPECT_EQ(Client(), DesignClientSize(scale));
    const auto expectLayout = [&] {
        const TMainFormLayout layout = LayoutMainForm(Client(), window->LogListHeight(), scale);
        EXPECT_EQ(Bounds(Id::MainPanelId), layout.MainPanel);
        EXPECT_EQ(Bounds(Id::Splitter2Id), layout.Splitter2);
        EXPECT_EQ(Bounds(Id::LogListId), layout.LogList);
        EXPECT_EQ(Bounds(Id::Panel5Id), layout.Panel5);
        EXPECT_EQ(Bounds(Id::UnloadedListId), layout.UnloadedList);
        EXPECT_EQ(Bounds(Id::ReloadButtonId), layout.ReloadButton);
        EXPECT_EQ(Bounds(Id::CopySNToClipboardId), layout.CopySNToClipboard);
    };
    expectLayout();
    const TBounds copy = Bounds(Id::CopySNToClipboardId);
    const TBounds reload = Bounds(Id::ReloadButtonId);
    const TBounds log = Bounds(Id::LogListId);

    // The window 100 wider and 50 higher, at the design's density.
    RECT outer;
    GetWindowRect(window->Handle(), &outer);
    SetWindowPos(window->Handle(), nullptr, 0, 0, outer.right - outer.left + Scaled(100, scale),
                 outer.bottom - outer.top + Scaled(50, scale), SWP_NOMOVE | SWP_NOZORDER);
    expectLayout();
    EXPECT_EQ(Bounds(Id::CopySNToClipboardId), copy);
    EXPECT_EQ(Bounds(Id::ReloadButtonId).Left, reload.Left + Scaled(100, scale));
    EXPECT_EQ(Bounds(Id::ReloadButtonId).Height, reload.Height + Scaled(50, scale));
    EXPECT_EQ(Bounds(Id::LogListId).Height, log.Height);
}

// "Copy to clipboard" keeps its place while UnloadedList grows under it in a
// wider window and "&Redetect" over it in a taller one: it stays in front of
// both, drawn whole, and a click anywhere on it copies; at the design's
// density, and on a screen of 144 dots per inch.
class Win32GrowTest : public Win32WindowTest, public ::testing::WithParamInterface<UINT> {};

TEST_P(Win32GrowTest, CopyButtonStaysInFrontWhenTheWindowGrows) {
    for (int slot : {0, 1, 2}) Plug(slot, 0x8002);
    Start();
    if (const UINT dpi = GetParam(); dpi != WindowDpi(window->Handle())) {
        // As when the window moves to a screen of that density.
        RECT outer;
        GetWindowRect(window->Handle(), &outer);
        SendMessageW(window->Handle(), WM_DPICHANGED, MAKEWPARAM(dpi, dpi),
                     reinterpret_cast<LPARAM>(&outer));
        ASSERT_DOUBLE_EQ(window->PixelScale(), window->ScaleFactor() * dpi / DesignDpi);
        Grow(0, 0);
    }
    SetForegroundWindow(window->Handle());
    Turn();
    HWND copy = Control(Id::CopySNToClipboardId);
    const Image atStart = Pixels(copy);
    RECT rect;
    GetWindowRect(copy, &rect);
    const struct Size {
        int Wider;
        int Taller;
    } sizes[] = {{30, 0}, {100, 0}, {0, 8}, {0, 50}, {0, 150}, {30, 50}, {100, 50}, {100, 150}};
    const auto trace = [](const Size& size) {
        return std::to_string(size.Wider) + " wider, " + std::to_string(size.Taller) + " taller";
    };
    for (const Size& size : sizes) {
        SCOPED_TRACE(trace(size));
        Grow(size.Wider, size.Taller);
        const TBounds copyBounds = Bounds(Id::CopySNToClipboardId);
        const TBounds reload = Bounds(Id::ReloadButtonId);
        EXPECT_TRUE(Bounds(Id::UnloadedListId).Width > copyBounds.Left ||
                    (reload.Left < copyBounds.Left + copyBounds.Width &&
                     reload.Top + reload.Height > copyBounds.Top))
            << "nothing overlaps the button at this size";
        // As when a row is selected, or the pointer passes over "&Redetect":
        // the neighbour alone repaints.
        for (Id neighbour : {Id::UnloadedListId, Id::ReloadButtonId}) {
            InvalidateRect(Control(neighbour), nullptr, TRUE);
            UpdateWindow(Control(neighbour));
        }
        EXPECT_TRUE(Pixels(copy) == atStart) << "the button is not drawn as at start";
        int elsewhere = 0;
        for (LONG y = rect.top; y < rect.bottom; ++y) {
            for (LONG x = rect.left; x < rect.right; ++x)
                elsewhere += WindowFromPoint({x, y}) != copy;
        }
        EXPECT_EQ(elsewhere, 0) << "of the button's "
                                << (rect.right - rect.left) * (rect.bottom - rect.top)
                                << " points, those that find another window";
    }
    // A click on the middle copies the selected row, where the list would
    // select its last row and "&Redetect" would redetect. (After the pixels,
    // since the pointer leaves the button hot.)
    const POINT middle{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    for (const Size& size : sizes) {
        SCOPED_TRACE(trace(size));
        Grow(size.Wider, size.Taller);
        SendMessageW(Control(Id::UnloadedListId), LB_SETCURSEL, 1, 0);
        const std::size_t redetections = Calls("ClearDevices").size();
        PutOnClipboard(window->Handle(), "held before");
        Send(Click(middle));
        EXPECT_EQ(Selected(), 1);
        EXPECT_EQ(ClipboardText(CF_TEXT), "Relay Card (Device #1/SN: 0000 001F 2A3B 4C5D)");
        EXPECT_EQ(Calls("ClearDevices").size(), redetections);
    }
}

INSTANTIATE_TEST_SUITE_P(Dpi, Win32GrowTest, ::testing::Values(96u, 144u),
                         [](const auto& info) { return std::to_string(info.param) + "Dpi"; });

TEST_F(Win32WindowTest, SplitterResizesLiveAndKeepsBothPanesThirtyHigh) {
    Start();
    const double scale = window->PixelScale();
    HWND bar = Control(Id::Splitter2Id);
    // Moves the pointer to `screenY` while the bar is held, wherever the bar is by then.
    const auto moveTo = [&](UINT message, int screenY) {
        RECT rect;
        GetWindowRect(bar, &rect);
        SendMessageW(bar, message, message == WM_MOUSEMOVE ? MK_LBUTTON : 0,
                     MAKELPARAM(4, screenY - rect.top));
    };
    RECT start;
    GetWindowRect(bar, &start);
    const int logHeight = Bounds(Id::LogListId).Height;

    moveTo(WM_LBUTTONDOWN, start.top + 1);
    moveTo(WM_MOUSEMOVE, start.top + 1 - Scaled(20, scale));
    EXPECT_EQ(Bounds(Id::LogListId).Height, logHeight + Scaled(20, scale));
    moveTo(WM_MOUSEMOVE, start.top - 10000);
    EXPECT_EQ(Bounds(Id::MainPanelId).Height, Scaled(30, scale));
    moveTo(WM_MOUSEMOVE, start.top + 10000);
    EXPECT_EQ(Bounds(Id::LogListId).Height, Scaled(30, scale));
    moveTo(WM_LBUTTONUP, start.top + 10000);
    EXPECT_EQ(GetCapture(), nullptr);
    EXPECT_EQ(Bounds(Id::LogListId).Height + Bounds(Id::Splitter2Id).Height +
                  Bounds(Id::MainPanelId).Height,
              Client().Height);
}

}  // namespace
