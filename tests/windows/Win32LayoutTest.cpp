// SPDX-License-Identifier: MIT
// The Win32 window's child windows: their placement for the window's size,
// the stacking order where they overlap, and the splitter.
#include <gtest/gtest.h>
#include <windows.h>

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

TEST_F(Win32WindowTest, CopyButtonStaysAboveUnloadedListWhenTheWindowWidens) {
    for (int slot : {0, 1, 2}) Plug(slot, 0x8002);
    Start();
    SetForegroundWindow(window->Handle());
    Turn();
    HWND copy = Control(Id::CopySNToClipboardId);
    const Image atStart = Pixels(copy);
    RECT rect;
    GetWindowRect(copy, &rect);
    const POINT middle{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    for (int extra : {30, 100}) {
        SCOPED_TRACE(extra);
        Widen(Scaled(extra, window->PixelScale()));
        ASSERT_GT(Bounds(Id::UnloadedListId).Width, Bounds(Id::CopySNToClipboardId).Left);
        // As when a row is selected: the list alone repaints.
        InvalidateRect(Control(Id::UnloadedListId), nullptr, TRUE);
        UpdateWindow(Control(Id::UnloadedListId));
        EXPECT_TRUE(Pixels(copy) == atStart) << "the button is not drawn as at start";
        EXPECT_EQ(WindowFromPoint(middle), copy);
    }
    // A click on the middle of the button copies the selected row, where the
    // list, were it on top, would select its last row.
    Send(Click(middle));
    EXPECT_EQ(Selected(), 0);
    EXPECT_EQ(ClipboardText(CF_TEXT), RelayCard0);
}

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
