// SPDX-License-Identifier: MIT
// The Win32 window's device list as an operator uses it: the context menu
// from the mouse and the keyboard, the explanation an empty list draws, a
// selection that no gesture removes, and the labels that name the lists.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdlib>
#include <functional>
#include <optional>

#include "tests/windows/Win32WindowFixture.h"

namespace {

// What the popup menus opened while it watches showed, entry by entry, and
// where each one's top left corner stood; at each one's first idle moment it
// presses `Key` in it, then Escape.
struct MenuWatch {
    struct Entry {
        std::wstring Text;
        bool Enabled;
        bool operator==(const Entry&) const = default;
    };
    static inline std::vector<std::vector<Entry>> Opened;
    static inline std::vector<POINT> Corners;
    static inline wchar_t Key = 0;
    static inline int Idles = 0;
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, Watch, nullptr, GetCurrentThreadId());

    explicit MenuWatch(wchar_t key) {
        Opened.clear();
        Corners.clear();
        Key = key;
    }
    ~MenuWatch() { UnhookWindowsHookEx(hook); }

    static LRESULT CALLBACK Watch(int code, WPARAM wParam, LPARAM lParam) {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        if (code == HC_ACTION && call->message == WM_INITMENUPOPUP) {
            HMENU menu = reinterpret_cast<HMENU>(call->wParam);
            std::vector<Entry> entries;
            for (int item = 0; item < GetMenuItemCount(menu); ++item) {
                wchar_t text[64] = {};
                GetMenuStringW(menu, item, text, 64, MF_BYPOSITION);
                entries.push_back({text, !(GetMenuState(menu, item, MF_BYPOSITION) & MF_GRAYED)});
            }
            Opened.push_back(entries);
            Idles = 0;
        }
        if (code == HC_ACTION && call->message == WM_ENTERIDLE && call->wParam == MSGF_MENU) {
            HWND menuWindow = reinterpret_cast<HWND>(call->lParam);
            // A disabled entry's key leaves the menu open: Escape closes it.
            if (Idles++ == 0) {
                RECT rect;
                GetWindowRect(menuWindow, &rect);
                Corners.push_back({rect.left, rect.top});
                PostMessageW(menuWindow, WM_CHAR, Key, 0);
            } else {
                PostMessageW(menuWindow, WM_KEYDOWN, VK_ESCAPE, 0);
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
};

void PrintTo(const MenuWatch::Entry& entry, std::ostream* out) {
    *out << Utf8FromWide(entry.Text) << (entry.Enabled ? "" : " (greyed)");
}

using Menus = std::vector<std::vector<MenuWatch::Entry>>;

std::vector<MenuWatch::Entry> DeviceListMenu(bool serialNumber, bool line = true) {
    return {{L"&Copy line\tCtrl+C", line}, {L"Copy &serial number\tCtrl+Shift+C", serialNumber}};
}

// `text` as DrawText lays it out in `list`'s font, in black on white, the
// image as large as the layout's box.
Image Drawn(HWND list, const std::wstring& text) {
    HDC screen = GetDC(list);
    HDC dc = CreateCompatibleDC(screen);
    HGDIOBJ previousFont =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
    RECT area{};
    DrawTextW(dc, text.c_str(), -1, &area, DT_NOPREFIX | DT_CALCRECT);
    HBITMAP bitmap = CreateCompatibleBitmap(screen, area.right, area.bottom);
    HGDIOBJ previousBitmap = SelectObject(dc, bitmap);
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawTextW(dc, text.c_str(), -1, &area, DT_NOPREFIX);
    Image image{area.right, area.bottom, {}};
    for (int y = 0; y < area.bottom; ++y) {
        for (int x = 0; x < area.right; ++x) image.Pixels.push_back(GetPixel(dc, x, y));
    }
    SelectObject(dc, previousFont);
    SelectObject(dc, previousBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(list, screen);
    return image;
}

struct RowMenuCase {
    const char* Name;
    fake_ostrel::Slot Device;
    std::string Line;
    std::optional<std::string> SerialNumber;
};
void PrintTo(const RowMenuCase& c, std::ostream* out) { *out << c.Name; }

class Win32RowMenuTest : public Win32WindowTest,
                         public ::testing::WithParamInterface<RowMenuCase> {};

// Row 1 of two: a right click selects it; the menu offers its serial number
// only where the line has one, and so does Ctrl+Shift+C.
TEST_P(Win32RowMenuTest, RightClickSelectsTheRowAndCopiesItsSerialNumberWhereItHasOne) {
    const RowMenuCase& c = GetParam();
    Plug(0, 0x8002);
    devices.Mask |= 1u << 1;
    devices.Slots[1] = c.Device;
    Start();
    SetForegroundWindow(window->Handle());
    Turn();
    ASSERT_EQ(Shown(Id::UnloadedListId)[1], c.Line);
    const std::size_t calls = devices.Calls.size();
    PutOnClipboard(window->Handle(), "held before");
    {
        MenuWatch menu('s');
        Send(Click(OnRow(1), true));
        EXPECT_EQ(MenuWatch::Opened, (Menus{DeviceListMenu(c.SerialNumber.has_value())}));
    }
    EXPECT_EQ(Selected(), 1);
    EXPECT_EQ(ClipboardText(CF_TEXT), c.SerialNumber.value_or("held before"));

    PutOnClipboard(window->Handle(), "held before");
    Send(Chord({VK_CONTROL, VK_SHIFT, 'C'}));
    EXPECT_EQ(ClipboardText(CF_TEXT), c.SerialNumber.value_or("held before"));
    EXPECT_TRUE(recordingBox.Shown.empty());
    EXPECT_EQ(devices.Calls.size(), calls) << "a copy called the library";
}

INSTANTIATE_TEST_SUITE_P(
    Lines, Win32RowMenuTest,
    ::testing::Values(RowMenuCase{"Named",
                                  {0x8002, 0xFEDCBA9876543210},
                                  "Relay Card (Device #1/SN: FEDC BA98 7654 3210)",
                                  "FEDC BA98 7654 3210"},
                      RowMenuCase{"SerialReadFails",
                                  {0x8002, std::nullopt},
                                  "Relay Card (Device #1/SN: <error>)",
                                  std::nullopt},
                      RowMenuCase{"Blank", {0x8613, 1}, "Blank Device (Device #1)", std::nullopt},
                      RowMenuCase{
                          "Unlisted", {0x1234, 1}, "Unknown PID [1234] (Device #1)", std::nullopt}),
    [](const auto& info) { return std::string(info.param.Name); });

// Each way to the menu opens it once on the selected row, whose "&Copy line"
// does what the button does.
TEST_F(Win32WindowTest, MenuKeyAndShiftF10OpenTheMenuOnTheSelectedRow) {
    Plug(0, 0x8002);
    Plug(1, 0x8002);
    Start();
    SetForegroundWindow(window->Handle());
    Turn();
    const std::pair<const char*, std::vector<INPUT>> ways[] = {
        {"right button", Click(OnRow(0), true)},
        {"Menu key", Chord({VK_APPS})},
        {"Shift+F10", Chord({VK_SHIFT, VK_F10})},
    };
    for (const auto& [name, inputs] : ways) {
        SCOPED_TRACE(name);
        SendMessageW(Control(Id::UnloadedListId), LB_SETCURSEL, 0, 0);
        SetFocus(Control(Id::UnloadedListId));
        PutOnClipboard(window->Handle(), "held before");
        {
            MenuWatch menu('c');
            Send(inputs);
            EXPECT_EQ(MenuWatch::Opened, (Menus{DeviceListMenu(true)}));
        }
        EXPECT_EQ(ClipboardText(CF_TEXT), RelayCard0);
    }
    EXPECT_TRUE(recordingBox.Shown.empty());
}

// The keyboard's menu on a selected row scrolled out of view: the list
// brings the row into view first and the menu opens below it, on the row it
// copies.
TEST_F(Win32WindowTest, KeyboardMenuScrollsTheSelectedRowIntoViewAndOpensAtIt) {
    for (int slot = 0; slot < 32; ++slot) Plug(slot, 0x8002);
    Start();
    SetForegroundWindow(window->Handle());
    Turn();
    HWND list = Control(Id::UnloadedListId);
    const struct {
        const char* Name;
        int Row;
        int TopRow;
        std::vector<INPUT> Keys;
    } cases[] = {{"row 0, the list scrolled down, Menu key", 0, 31, Chord({VK_APPS})},
                 {"row 31, the list at the top, Shift+F10", 31, 0, Chord({VK_SHIFT, VK_F10})},
                 {"row 16, the list scrolled down, Shift+F10", 16, 31, Chord({VK_SHIFT, VK_F10})}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Name);
        SendMessageW(list, LB_SETCURSEL, c.Row, 0);
        SendMessageW(list, LB_SETTOPINDEX, c.TopRow, 0);
        SetFocus(list);
        RECT client;
        GetClientRect(list, &client);
        const auto rowRect = [&] {
            RECT row;
            SendMessageW(list, LB_GETITEMRECT, c.Row, reinterpret_cast<LPARAM>(&row));
            return row;
        };
        ASSERT_FALSE(rowRect().top >= 0 && rowRect().bottom <= client.bottom)
            << "the row is in view before the menu";
        PutOnClipboard(window->Handle(), "held before");
        {
            MenuWatch menu('c');
            Send(c.Keys);
            ASSERT_EQ(MenuWatch::Corners.size(), 1u);
            const RECT row = rowRect();
            EXPECT_TRUE(row.top >= 0 && row.bottom <= client.bottom) << "the row is not in view";
            POINT below{row.left, row.bottom};
            ClientToScreen(list, &below);
            EXPECT_EQ(std::pair(MenuWatch::Corners[0].x, MenuWatch::Corners[0].y),
                      std::pair(below.x, below.y));
        }
        EXPECT_EQ(ClipboardText(CF_TEXT),
                  "Relay Card (Device #" + std::to_string(c.Row) + "/SN: 0000 001F 2A3B 4C5D)");
    }
    EXPECT_TRUE(recordingBox.Shown.empty());
}

// The button and Ctrl+C give the index error; the menu offers nothing to copy.
TEST_F(Win32WindowTest, MenuOnTheEmptyListOffersNothingToCopy) {
    Start();
    SetForegroundWindow(window->Handle());
    Turn();
    PutOnClipboard(window->Handle(), "held before");
    {
        MenuWatch menu('c');
        Send(Click(OnRow(0), true));
        EXPECT_EQ(MenuWatch::Opened, (Menus{DeviceListMenu(false, false)}));
    }
    EXPECT_TRUE(recordingBox.Shown.empty());
    Send(Chord({VK_CONTROL, 'C'}));
    EXPECT_EQ(recordingBox.Shown,
              (std::vector<ShownError>{{"Tarnwick", "List index out of bounds (-1)"}}));
    EXPECT_EQ(ClipboardText(CF_TEXT), "held before");
}

struct EmptyListCase {
    const char* Name;
    bool Library;
    std::wstring Text;
};
void PrintTo(const EmptyListCase& c, std::ostream* out) { *out << c.Name; }

class Win32EmptyListTest : public Win32WindowTest,
                           public ::testing::WithParamInterface<EmptyListCase> {};

// The text is drawn, centred and in the disabled-text colour, not added as a
// row; the first row takes its place.
TEST_P(Win32EmptyListTest, EmptyListDrawsWhyItIsEmptyUntilARowComes) {
    const EmptyListCase& c = GetParam();
    Create(nullptr, c.Library);
    window->ShowCentred(SW_SHOWNORMAL);
    Turn();
    HWND list = Control(Id::UnloadedListId);
    EXPECT_EQ(SendMessageW(list, LB_GETCOUNT, 0, 0), 0);
    EXPECT_EQ(Selected(), -1);

    const Image shown = Pixels(list);
    const RECT ink = shown.Ink(GetSysColor(COLOR_WINDOW));
    const Image text = Drawn(list, c.Text);
    const RECT textInk = text.Ink(RGB(255, 255, 255));
    ASSERT_LT(ink.left, ink.right) << "nothing drawn";
    EXPECT_EQ(ink.right - ink.left, textInk.right - textInk.left);
    EXPECT_EQ(ink.bottom - ink.top, textInk.bottom - textInk.top);
    // The layout's box as far from the left as from the right, and from the
    // top as from the bottom.
    const int left = ink.left - textInk.left;
    const int top = ink.top - textInk.top;
    EXPECT_LE(std::abs(left - (shown.Width - left - text.Width)), 1);
    EXPECT_LE(std::abs(top - (shown.Height - top - text.Height)), 1);
    const COLORREF disabled = GetSysColor(COLOR_GRAYTEXT);
    const auto& pixels = shown.Pixels;
    EXPECT_NE(std::find(pixels.begin(), pixels.end(), disabled), pixels.end());
    for (COLORREF pixel : pixels) {
        // No darker than the disabled-text colour, as black text would be.
        if (GetRValue(pixel) < GetRValue(disabled)) {
            ADD_FAILURE() << std::hex << pixel;
            break;
        }
    }

    PutOnClipboard(window->Handle(), "held before");
    PushButton(Id::CopySNToClipboardId);
    EXPECT_EQ(recordingBox.Shown.back().Message, "List index out of bounds (-1)");
    EXPECT_EQ(ClipboardText(CF_TEXT), "held before");
    if (!c.Library) return;
    Plug(0, 0x8002);
    PushButton(Id::ReloadButtonId);
    Turn();
    RECT row;
    SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&row));
    EXPECT_LE(Pixels(list).Ink(GetSysColor(COLOR_WINDOW)).bottom, row.bottom)
        << "something drawn below the only row";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, Win32EmptyListTest,
    ::testing::Values(
        EmptyListCase{"NoDevice", true, L"No device found. Connect a device, then press Redetect."},
        EmptyListCase{"NoLibrary", false, L"The device library could not be loaded."}),
    [](const auto& info) { return std::string(info.param.Name); });

// A gesture may move UnloadedList's selection, never take it away.
TEST_F(Win32WindowTest, GesturesInUnloadedListKeepARowSelected) {
    for (int slot : {0, 1, 2}) Plug(slot, 0x8002);
    Start();
    SetForegroundWindow(window->Handle());
    Turn();
    struct Gesture {
        const char* Name;
        std::function<std::vector<INPUT>()> Inputs;
        // From row 1; none where the list box may choose any row.
        std::optional<int> Selected;
    };
    const auto withKey = [](WORD key, std::vector<INPUT> inputs) {
        inputs.insert(inputs.begin(), Key(key));
        inputs.push_back(Key(key, true));
        return inputs;
    };
    const std::vector<Gesture> gestures = {
        {"click below the last row", [&] { return Click(OnRow(4)); }, 1},
        {"click on a row's blank right part", [&] { return Click(OnRow(0, 0.95)); }, 0},
        {"Ctrl+click on the selected row", [&] { return withKey(VK_CONTROL, Click(OnRow(1))); }, 1},
        {"Shift+click on another row", [&] { return withKey(VK_SHIFT, Click(OnRow(2))); }, 2},
        {"Ctrl+Space",
         [&] {
             return Chord({VK_CONTROL, VK_SPACE});
         },
         1},
        {"Ctrl+A",
         [&] {
             return Chord({VK_CONTROL, 'A'});
         },
         1},
        {"Escape", [&] { return Chord({VK_ESCAPE}); }, 1},
        {"drag from row 0 to row 2", [&] { return Drag(OnRow(0), OnRow(2)); }, 2},
        {"drag from row 0 to below the last row", [&] { return Drag(OnRow(0), OnRow(4)); }, {}},
    };
    for (const Gesture& gesture : gestures) {
        SCOPED_TRACE(gesture.Name);
        SendMessageW(Control(Id::UnloadedListId), LB_SETCURSEL, 1, 0);
        SetFocus(Control(Id::UnloadedListId));
        Send(gesture.Inputs());
        EXPECT_NE(Selected(), -1);
        if (gesture.Selected) {
            EXPECT_EQ(Selected(), *gesture.Selected);
        }
    }
    EXPECT_TRUE(recordingBox.Shown.empty());
}

// Screen readers name a control without text of its own by the label just
// before it in the stacking order. Wine's oleacc gives these list boxes no
// name even so, so the order and the label are what is checked.
TEST_F(Win32WindowTest, EachListBoxComesRightAfterAHiddenLabelWithItsName) {
    Create();
    const struct {
        Id List;
        Id Label;
        const wchar_t* Name;
    } lists[] = {{Id::LogListId, Id::LogLabelId, L"Log"},
                 {Id::UnloadedListId, Id::DeviceLinesLabelId, L"Device lines"}};
    for (const auto& list : lists) {
        SCOPED_TRACE(Utf8FromWide(list.Name));
        HWND label = Control(list.Label);
        ASSERT_NE(label, nullptr);
        EXPECT_EQ(GetWindow(Control(list.List), GW_HWNDPREV), label);
        wchar_t text[32] = {};
        GetClassNameW(label, text, 32);
        EXPECT_STREQ(text, L"Static");
        GetWindowTextW(label, text, 32);
        EXPECT_STREQ(text, list.Name);
        EXPECT_FALSE(IsWindowVisible(label));
    }
}

}  // namespace
