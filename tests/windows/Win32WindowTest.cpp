// SPDX-License-Identifier: MIT
// The Win32 window in the test's own process: the rows as the list boxes show
// them, the clipboard's formats, a clipboard that another program holds, the
// keys through the dialog manager, the placement of the child windows, the
// splitter, the idle read in the message loop, and the real error box.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>

#include "app/core/MainFormLayout.h"
#include "app/win32/Win32ErrorBox.h"
#include "app/win32/Win32MainForm.h"
#include "app/win32/Win32MessageLoop.h"
#include "catalogue/CatalogueLoader.h"
#include "tests/FakeOSTREL.h"
#include "tests/TempFolder.h"
#include "tests/app/FakeControls.h"
#include "tests/windows/UserInput.h"
#include "windows/WideText.h"

namespace {

using Id = Win32MainForm::ControlId;
using Lines = std::vector<std::string>;

// Runs the real Win32 main window inside the test process and looks at it from outside: through
// window messages, injected input, hooks, screen pixels and the clipboard. The fixture ties
// together a fake device library, a catalogue file in a temporary folder and an error box that
// records. Plug changes what the fake library reports, Create or a press on the redetect button
// turns that into rows, and Turn runs waiting messages and then one idle step, from which the
// vendor read comes. Static members and globals carry what hook procedures see back to the tests.
const std::string RelayCard0 = "Relay Card (Device #0/SN: 0000 001F 2A3B 4C5D)";

// CF_TEXT comes back as its raw ANSI bytes, CF_UNICODETEXT converted to UTF-8. A format that is
// not there gives an empty string, and a clipboard that cannot be opened gives a marker that no
// expected text equals, so the comparison fails with the reason in view.
std::string ClipboardText(UINT format) {
    std::string text;
    if (!OpenClipboard(nullptr)) return "<cannot open the clipboard>";
    if (HANDLE data = GetClipboardData(format)) {
        const void* bytes = GlobalLock(data);
        text = format == CF_UNICODETEXT ? Utf8FromWide(static_cast<const wchar_t*>(bytes))
                                        : std::string(static_cast<const char*>(bytes));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

// The clipboard is opened for a real window because EmptyClipboard makes that window the owner;
// with a null owner the later SetClipboardData would fail. Tests put a known text here first, to
// tell a copy that did nothing from one that emptied or replaced it.
void PutOnClipboard(HWND owner, const std::string& text) {
    ASSERT_TRUE(OpenClipboard(owner));
    EmptyClipboard();
    // CF_TEXT ends at its null byte, so the block has room for it: "held before" takes 11 + 1 = 12
    // bytes.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, text.size() + 1);
    std::copy(text.c_str(), text.c_str() + text.size() + 1, static_cast<char*>(GlobalLock(block)));
    GlobalUnlock(block);
    // From here the system owns the block, so it is not freed here.
    SetClipboardData(CF_TEXT, block);
    CloseClipboard();
}

// What the popup menus opened while it watches showed, entry by entry; at
// each one's first idle moment it presses `Key` in it, then Escape.
struct MenuWatch {
    struct Entry {
        std::wstring Text;
        bool Enabled;
        bool operator==(const Entry&) const = default;
    };
    // The hook procedure has no object to work on, so its state is static. That allows one watcher
    // at a time, and the constructor empties the list for each new one.
    static inline std::vector<std::vector<Entry>> Opened;
    static inline wchar_t Key = 0;
    static inline int Idles = 0;
    // WH_CALLWNDPROC sees messages that are sent, as the two menu messages below are, before the
    // window procedure gets them. The hook is installed before the constructor's body sets Key,
    // which does no harm because this thread handles no message in between.
    HHOOK hook = SetWindowsHookExW(WH_CALLWNDPROC, Watch, nullptr, GetCurrentThreadId());

    explicit MenuWatch(wchar_t key) {
        Opened.clear();
        Key = key;
    }
    // The hook lasts as long as the object, so tests put the watcher in a block of its own around
    // the input that opens the menu.
    ~MenuWatch() { UnhookWindowsHookEx(hook); }

    static LRESULT CALLBACK Watch(int code, WPARAM wParam, LPARAM lParam) {
        const auto* call = reinterpret_cast<const CWPSTRUCT*>(lParam);
        // The entries are read before the window procedure handles WM_INITMENUPOPUP, so they are
        // as they stood when the menu was opened.
        if (code == HC_ACTION && call->message == WM_INITMENUPOPUP) {
            HMENU menu = reinterpret_cast<HMENU>(call->wParam);
            std::vector<Entry> entries;
            for (int item = 0; item < GetMenuItemCount(menu); ++item) {
                wchar_t text[64] = {};
                GetMenuStringW(menu, item, text, 64, MF_BYPOSITION);
                // A greyed entry has the MF_GRAYED bit in its state, which makes Enabled false.
                entries.push_back({text, !(GetMenuState(menu, item, MF_BYPOSITION) & MF_GRAYED)});
            }
            Opened.push_back(entries);
            // Each menu that opens starts its own count, so the first idle moment in it gets Key
            // again.
            Idles = 0;
        }
        // While a menu waits for input its owner is sent WM_ENTERIDLE, with MSGF_MENU in wParam
        // and the menu's window in lParam.
        if (code == HC_ACTION && call->message == WM_ENTERIDLE && call->wParam == MSGF_MENU) {
            HWND menuWindow = reinterpret_cast<HWND>(call->lParam);
            // A disabled entry's key leaves the menu open: Escape closes it.
            if (Idles++ == 0) {
                // Posted, so that the menu's own loop fetches the key once this sent message has
                // been dealt with. The key picks an entry by its underlined letter: 's' for "Copy
                // &serial number", 'c' for "&Copy line".
                PostMessageW(menuWindow, WM_CHAR, Key, 0);
            } else {
                PostMessageW(menuWindow, WM_KEYDOWN, VK_ESCAPE, 0);
            }
        }
        return CallNextHookEx(nullptr, code, wParam, lParam);
    }
};

using Menus = std::vector<std::vector<MenuWatch::Entry>>;

// "Copy line" is expected to be enabled whatever the row, even on an empty list; only the serial
// number entry depends on the selected line.
std::vector<MenuWatch::Entry> DeviceListMenu(bool serialNumber) {
    return {{L"&Copy line\tCtrl+C", true}, {L"Copy &serial number\tCtrl+Shift+C", serialNumber}};
}

struct Image {
    int Width;
    int Height;
    std::vector<COLORREF> Pixels;
    bool operator==(const Image&) const = default;

    // The smallest rectangle that holds every pixel not of `background`.
    RECT Ink(COLORREF background) const {
        // The box starts inside out, left at Width and right at 0, so the first pixel found sets
        // all four sides. If none is found it stays so, and left < right is false.
        RECT box{Width, Height, 0, 0};
        for (int y = 0; y < Height; ++y) {
            for (int x = 0; x < Width; ++x) {
                if (Pixels[y * Width + x] == background) continue;
                // Right and bottom lie one past the last pixel, as in any RECT: a single pixel at
                // (3, 5) gives {3, 5, 4, 6}.
                box = {std::min<LONG>(box.left, x), std::min<LONG>(box.top, y),
                       std::max<LONG>(box.right, x + 1), std::max<LONG>(box.bottom, y + 1)};
            }
        }
        return box;
    }
};

// `text` as DrawText lays it out in `list`'s font, in black on white, the
// image as large as the layout's box.
Image Drawn(HWND list, const std::wstring& text) {
    HDC screen = GetDC(list);
    HDC dc = CreateCompatibleDC(screen);
    // The list's own font is needed, or the measured sizes could not be compared with what the
    // list draws.
    HGDIOBJ previousFont =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(list, WM_GETFONT, 0, 0)));
    RECT area{};
    // With DT_CALCRECT nothing is drawn; `area` is only set to the size the text needs, which then
    // sizes the bitmap.
    DrawTextW(dc, text.c_str(), -1, &area, DT_NOPREFIX | DT_CALCRECT);
    // Made to match the screen's context: a new memory context holds a 1 by 1 monochrome bitmap,
    // and one made to match that would have no colours.
    HBITMAP bitmap = CreateCompatibleBitmap(screen, area.right, area.bottom);
    HGDIOBJ previousBitmap = SelectObject(dc, bitmap);
    // A new bitmap's contents are undefined, so it is painted white before the text is drawn and
    // Ink can tell the two apart.
    FillRect(dc, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    DrawTextW(dc, text.c_str(), -1, &area, DT_NOPREFIX);
    Image image{area.right, area.bottom, {}};
    for (int y = 0; y < area.bottom; ++y) {
        for (int x = 0; x < area.right; ++x) image.Pixels.push_back(GetPixel(dc, x, y));
    }
    // The old objects go back first, since a bitmap cannot be deleted while it is selected into a
    // context.
    SelectObject(dc, previousFont);
    SelectObject(dc, previousBitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    ReleaseDC(list, screen);
    return image;
}

// GoogleTest builds a new fixture for each test, so the fake library's state is reset before each
// one. The constructor creates no window: a test plugs its devices first and then calls Create or
// Start.
class Win32WindowTest : public ::testing::Test {
  protected:
    fake_ostrel::State& devices = fake_ostrel::Reset();
    // The name that the catalogue file in the program's folder gives product 8002.
    std::string catalogueName = "Relay Card";
    TempFolder programFolder;
    RecordingErrorBox recordingBox;
    std::unique_ptr<ErrorBox> errorBox;
    std::unique_ptr<TApplication> application;
    std::unique_ptr<TMainUnit> unit;
    std::unique_ptr<Win32MainForm> window;

    // The window was built from the unit and the application, so it is destroyed first and neither
    // is gone while it still exists.
    void TearDown() override {
        window.reset();
        unit.reset();
    }

    // `slot` must be 0 to 31, as it picks a bit of the mask. The serial number has ten hex digits
    // and is shown padded to sixteen, in fours: 0000 001F 2A3B 4C5D. A window that already exists
    // shows the device only after a redetection.
    void Plug(int slot, std::uint32_t pid) {
        devices.Mask |= 1u << slot;
        devices.Slots[slot] = {pid, 0x1F2A3B4C5D};
    }
    // With the fake library, or with none to be found.
    void Create(ErrorBox* box = nullptr, bool library = true) {
        application = std::make_unique<TApplication>("Tarnwick", box ? *box : recordingBox);
        // The catalogue has to be in the folder before the unit is built on that folder's path.
        programFolder.Write(CatalogueFileName, "[8002]\nNom=" + catalogueName + "\n");
        // Without the fake library, the search is pointed at the temporary folder, where the
        // fixture has put nothing but the catalogue.
        unit = std::make_unique<TMainUnit>(
            library ? OSTRELLibrary(fake_ostrel::Library()) : OSTRELLibrary(programFolder.Path()),
            programFolder.Path());
        window = std::make_unique<Win32MainForm>(*application, *unit);
    }
    // Create leaves the window hidden and the vendor read undone. After Start it is visible, and
    // with a device plugged the first idle step has made its read.
    void Start() {
        Create();
        window->ShowCentred(SW_SHOWNORMAL);
        Turn();
    }
    // One turn of the message loop: every waiting message, then the idle step.
    void Turn() {
        // A failed assertion here leaves only this helper: the idle step is skipped, but the
        // calling test goes on.
        ASSERT_TRUE(DispatchWaitingMessages(*window));
        application->DoIdle();
    }
    // A key as the keyboard delivers it: to the focused control, through the loop.
    void Press(UINT message, WPARAM key, LPARAM flags = 0) {
        // Posted, so that the message passes through the loop, where the dialog manager can take
        // it; a sent one would go straight to the control. The 1 is the repeat count in the low
        // bits of lParam, and callers add further bits, such as bit 29 for Alt held down.
        PostMessageW(GetFocus(), message, key, flags | 1);
        Turn();
    }

    HWND Control(Id id) const { return window->Control(id); }
    // BM_CLICK is sent, so the command has run when this returns. No idle step follows until the
    // test calls Turn.
    void PushButton(Id button) { SendMessageW(Control(button), BM_CLICK, 0, 0); }
    Lines Shown(Id list) const {
        Lines rows;
        const int count = static_cast<int>(SendMessageW(Control(list), LB_GETCOUNT, 0, 0));
        for (int row = 0; row < count; ++row) {
            // LB_GETTEXTLEN leaves out the terminating null, which LB_GETTEXT then writes onto the
            // string's own terminator.
            std::wstring text(SendMessageW(Control(list), LB_GETTEXTLEN, row, 0), L'\0');
            SendMessageW(Control(list), LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()));
            rows.push_back(Utf8FromWide(text));
        }
        return rows;
    }
    int Selected() const {
        // With nothing selected the answer is LB_ERR, which is -1.
        return static_cast<int>(SendMessageW(Control(Id::UnloadedListId), LB_GETCURSEL, 0, 0));
    }
    // Where a child window stands in its parent's client area.
    TBounds Bounds(Id id) const {
        RECT rect;
        GetWindowRect(Control(id), &rect);
        // A null source window stands for the screen. The RECT is handed over as two points, its
        // top left and bottom right corners, hence the 2.
        MapWindowPoints(nullptr, GetParent(Control(id)), reinterpret_cast<POINT*>(&rect), 2);
        return {rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top};
    }
    TSize Client() const {
        RECT rect;
        GetClientRect(window->Handle(), &rect);
        return {rect.right, rect.bottom};
    }
    // The window `extra` pixels wider than at start, repainted.
    void Widen(int extra) {
        RECT outer;
        GetWindowRect(window->Handle(), &outer);
        // SWP_NOMOVE makes the two zeros count for nothing: the top left corner stays, so screen
        // points taken earlier remain valid for whatever did not move inside the window.
        SetWindowPos(window->Handle(), nullptr, 0, 0, outer.right - outer.left + extra,
                     outer.bottom - outer.top, SWP_NOMOVE | SWP_NOZORDER);
        // RDW_UPDATENOW has the window and its children painted before the call returns, so pixels
        // can be read straight afterwards.
        RedrawWindow(window->Handle(), nullptr, nullptr,
                     RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
    }
    // The pixels on screen where `control` stands.
    static Image Pixels(HWND control) {
        RECT rect;
        GetClientRect(control, &rect);
        HDC dc = GetDC(control);
        Image image{rect.right, rect.bottom, {}};
        for (int y = 0; y < rect.bottom; ++y) {
            // Pixels are stored row by row, so (x, y) is found at y * Width + x, as Ink reads it.
            for (int x = 0; x < rect.right; ++x) image.Pixels.push_back(GetPixel(dc, x, y));
        }
        ReleaseDC(control, dc);
        return image;
    }
    // Keys and mouse buttons as the user's hardware gives them; returns once
    // the window has taken the last of them.
    void Send(std::vector<INPUT> inputs) {
        const INPUT& last = inputs.back();
        // Only the last input is waited for, because inputs are taken in the order they were sent.
        // For a key that is its code, for the mouse the message the input turns into; one that
        // lets go of neither button counts as a move.
        awaited = last.type == INPUT_KEYBOARD             ? last.ki.wVk
                  : last.mi.dwFlags & MOUSEEVENTF_RIGHTUP ? WM_RBUTTONUP
                  : last.mi.dwFlags & MOUSEEVENTF_LEFTUP  ? WM_LBUTTONUP
                                                          : WM_MOUSEMOVE;
        arrived = false;
        // Both hooks are in place before anything is sent, or a quick input could pass unseen.
        // They are called when this thread's loop takes a key or mouse message from its queue.
        HHOOK keys = SetWindowsHookExW(WH_KEYBOARD, SeeKey, nullptr, GetCurrentThreadId());
        HHOOK mouse = SetWindowsHookExW(WH_MOUSE, SeeMouse, nullptr, GetCurrentThreadId());
        SendInOrder(inputs);
        // Each round waits at most 100 ms for something to arrive and then runs the loop, so input
        // that never comes ends the wait after about ten seconds instead of hanging the test.
        for (int turn = 0; turn < 100 && !arrived; ++turn) {
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
            Turn();
        }
        UnhookWindowsHookEx(keys);
        UnhookWindowsHookEx(mouse);
        // Checked after both hooks are removed, since a failing ASSERT returns at once and would
        // leave them installed.
        ASSERT_TRUE(arrived) << "the input did not arrive";
    }
    static inline bool arrived = false;
    static inline WPARAM awaited = 0;
    static LRESULT CALLBACK SeeKey(int code, WPARAM key, LPARAM flags) {
        // Bit 31: the key is being let go.
        if (code == HC_ACTION && key == awaited && (flags & 0x80000000)) arrived = true;
        // HC_ACTION means the message is being removed from the queue; one that is only peeked at
        // does not count as arrived.
        return CallNextHookEx(nullptr, code, key, flags);
    }
    static LRESULT CALLBACK SeeMouse(int code, WPARAM message, LPARAM data) {
        if (code == HC_ACTION && message == awaited) arrived = true;
        return CallNextHookEx(nullptr, code, message, data);
    }
    // A point on the screen in row `row` of UnloadedList, `across` of the way
    // from its left edge to its right; rows past the last one are where
    // they would be.
    POINT OnRow(int row, double across = 0.1) const {
        HWND list = Control(Id::UnloadedListId);
        RECT rect;
        SendMessageW(list, LB_GETITEMRECT, 0, reinterpret_cast<LPARAM>(&rect));
        // Row 0 gives the height for all rows, so points below the last row can be worked out too.
        // With rows 16 high starting at 0, row 4 is aimed at 0 + 4 * 16 + 8 = 72.
        const LONG height = rect.bottom - rect.top;
        POINT point{rect.left + static_cast<LONG>((rect.right - rect.left) * across),
                    rect.top + row * height + height / 2};
        ClientToScreen(list, &point);
        return point;
    }

    // Matched by prefix and kept in call order, so a test can name a function alone and still
    // compare the arguments of each call.
    Lines Calls(const std::string& start) const {
        Lines calls;
        std::copy_if(devices.Calls.begin(), devices.Calls.end(), std::back_inserter(calls),
                     [&](const std::string& call) { return call.starts_with(start); });
        return calls;
    }
};

// One start of the program; Slots must be in rising order, because the expected rows are built in
// the order given.
struct StartCase {
    const char* Name;
    std::vector<int> Slots;
};
// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its
// bytes.
void PrintTo(const StartCase& c, std::ostream* out) { *out << c.Name; }

class Win32StartUpTest : public Win32WindowTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(Win32StartUpTest, RowsStandInTheHiddenWindowAndTheFirstIdleStepReads) {
    Lines expected;
    for (int slot : GetParam().Slots) {
        // Each slot gets an id of its own that the catalogue does not name, so a swapped or
        // doubled row would show: slot 4 gives "Unknown PID [1004] (Device #4)".
        Plug(slot, 0x1000 + slot);
        char line[64];
        std::snprintf(line, sizeof line, "Unknown PID [%04X] (Device #%d)", 0x1000 + slot, slot);
        expected.push_back(line);
    }
    Create();
    EXPECT_FALSE(IsWindowVisible(window->Handle()));
    // The list boxes are asked before the window is shown and before any turn of the loop, so the
    // rows can come only from creation.
    EXPECT_EQ(Shown(Id::UnloadedListId), expected);
    EXPECT_EQ(Selected(), expected.empty() ? -1 : 0);
    EXPECT_TRUE(Shown(Id::LogListId).empty());
    EXPECT_TRUE(Calls("GenericVendorRead").empty());

    window->ShowCentred(SW_SHOWNORMAL);
    EXPECT_TRUE(IsWindowVisible(window->Handle()));
    Turn();
    // One read is expected in all; this further turn would add another if the idle step repeated
    // it.
    Turn();
    if (expected.empty()) {
        EXPECT_TRUE(Calls("GenericVendorRead").empty());
    } else {
        EXPECT_EQ(Calls("GenericVendorRead"),
                  Lines{"GenericVendorRead " + std::to_string(GetParam().Slots[0]) + " A2 7 0 1"});
    }
    wchar_t caption[64];
    GetWindowTextW(window->Handle(), caption, 64);
    EXPECT_STREQ(caption, L"OSTREL Read Device SerialNumbers");
    EXPECT_TRUE(recordingBox.Shown.empty());
}

// All 32 bits of the mask in use, the largest number of devices it can describe.
std::vector<int> AllSlots() {
    std::vector<int> slots(32);
    for (int slot = 0; slot < 32; ++slot) slots[slot] = slot;
    return slots;
}

INSTANTIATE_TEST_SUITE_P(Devices, Win32StartUpTest,
                         ::testing::Values(StartCase{"None", {}}, StartCase{"Three", {1, 4, 30}},
                                           StartCase{"ThirtyTwo", AllSlots()}),
                         [](const auto& info) { return std::string(info.param.Name); });

TEST_F(Win32WindowTest, IdleReadGoesOnceToTheSelectedRowsDevice) {
    Plug(2, 0x8002);
    Plug(5, 0x8002);
    Create();
    // Row 1 is slot 5. The change is made before the first idle step, so the read must follow the
    // selection of that moment and not the row chosen at creation.
    SendMessageW(Control(Id::UnloadedListId), LB_SETCURSEL, 1, 0);
    window->ShowCentred(SW_SHOWNORMAL);
    Turn();
    // A redetection after the read, and the new selection below, must not lead to a second one.
    PushButton(Id::ReloadButtonId);
    Turn();
    SendMessageW(Control(Id::UnloadedListId), LB_SETCURSEL, 1, 0);
    Turn();
    EXPECT_EQ(Calls("GenericVendorRead"), Lines{"GenericVendorRead 5 A2 7 0 1"});
    EXPECT_EQ(Calls("ClearDevices").size(), 1u);
}

TEST_F(Win32WindowTest, StartWithoutDevicesReadsAfterTheRedetectionThatFindsOne) {
    Start();
    // A second idle step without devices: the read stays due, and comes after the redetection
    // below.
    Turn();
    EXPECT_TRUE(Calls("GenericVendorRead").empty());
    Plug(4, 0x8002);
    PushButton(Id::ReloadButtonId);
    EXPECT_EQ(Shown(Id::UnloadedListId), Lines{"Relay Card (Device #4/SN: 0000 001F 2A3B 4C5D)"});
    Turn();
    EXPECT_EQ(Calls("GenericVendorRead"), Lines{"GenericVendorRead 4 A2 7 0 1"});
}

// The list box shows what the rows kept in the core hold: a redetection
// clears both, and row 0 of the new rows is selected and copied.
TEST_F(Win32WindowTest, RedetectionReplacesTheShownRowsAndSelectsRowZero) {
    Plug(1, 0x8613);
    Plug(2, 0x8002);
    Start();
    // Moved off row 0 first, so that finding row 0 selected afterwards shows that the redetection
    // chose it.
    SendMessageW(Control(Id::UnloadedListId), LB_SETCURSEL, 1, 0);
    // Unplugs both devices; only slot 5 is in the mask when the list is rebuilt.
    devices.Mask = 0;
    Plug(5, 0x1234);
    PushButton(Id::ReloadButtonId);
    EXPECT_EQ(Shown(Id::UnloadedListId), Lines{"Unknown PID [1234] (Device #5)"});
    EXPECT_EQ(Selected(), 0);
    PushButton(Id::CopySNToClipboardId);
    EXPECT_EQ(ClipboardText(CF_TEXT), "Unknown PID [1234] (Device #5)");
    EXPECT_TRUE(recordingBox.Shown.empty());
}

struct TextCase {
    const char* Name;
    // Written to the catalogue file byte for byte, so it may hold text that is not valid UTF-8.
    std::string CatalogueName;
    std::string Shown;  // in the list box, as UTF-8
    std::string Text;   // CF_TEXT, in Windows-1252
};
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.Name; }

class Win32TextTest : public Win32WindowTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(Win32TextTest, RowIsShownByTheTextRuleAndCopiedInTheAnsiCodePage) {
    // The expected CF_TEXT bytes are those of Windows-1252, so under another ANSI code page the
    // comparison would mean nothing.
    if (GetACP() != 1252) GTEST_SKIP() << "the ANSI code page here is " << GetACP();
    const TextCase& c = GetParam();
    catalogueName = c.CatalogueName;
    Plug(0, 0x8002);
    Start();
    const std::string tail = " (Device #0/SN: 0000 001F 2A3B 4C5D)";
    EXPECT_EQ(Shown(Id::UnloadedListId), Lines{c.Shown + tail});

    PushButton(Id::CopySNToClipboardId);
    EXPECT_EQ(ClipboardText(CF_TEXT), c.Text + tail);
    // Where the program places no CF_UNICODETEXT, Windows makes it from
    // CF_TEXT; either way it must hold the whole line.
    EXPECT_EQ(ClipboardText(CF_UNICODETEXT), c.Shown + tail);
    // The owner is the window that had the clipboard open when it was emptied, so the copy must
    // have opened it with the main window's handle.
    EXPECT_EQ(GetClipboardOwner(), window->Handle());
    EXPECT_TRUE(recordingBox.Shown.empty());
}

// Byte 0x80 alone is not UTF-8, so it is read as Windows-1252, shown as U+20AC and copied as 0x80
// again. Omega has no place in that code page and becomes "?" in CF_TEXT. Windows would make the
// Unicode format from that "?", so the last case passes only if the program places CF_UNICODETEXT
// itself.
INSTANTIATE_TEST_SUITE_P(
    Names, Win32TextTest,
    ::testing::Values(TextCase{"Ascii", "Relay Card", "Relay Card", "Relay Card"},
                      // Bytes 0x80 to 0x9F that are no UTF-8: Windows-1252, as written on Windows.
                      TextCase{"Windows1252", "Z\x80hler \x8A\x9F", "Z\u20AChler \u0160\u0178",
                               "Z\x80hler \x8A\x9F"},
                      TextCase{"Utf8InTheCodePage", "Z\xC3\xA4hler", "Z\u00E4hler", "Z\xE4hler"},
                      TextCase{"Utf8BeyondIt", "\xCE\xA9-Meter", "\u03A9-Meter", "?-Meter"}),
    [](const auto& info) { return std::string(info.param.Name); });

// Without rows the selection is -1, the index the message names. The text put there beforehand
// shows that the error comes before the clipboard is emptied.
TEST_F(Win32WindowTest, CopyOnAnEmptyListShowsTheIndexErrorAndLeavesTheClipboard) {
    Start();
    PutOnClipboard(window->Handle(), "held before");
    PushButton(Id::CopySNToClipboardId);
    EXPECT_EQ(recordingBox.Shown,
              (std::vector<ShownError>{{"Tarnwick", "List index out of bounds (-1)"}}));
    EXPECT_EQ(ClipboardText(CF_TEXT), "held before");
}

TEST_F(Win32WindowTest, ClipboardThatAnotherProgramHoldsOpenIsNotTouched) {
    Plug(0, 0x8002);
    Start();
    PutOnClipboard(window->Handle(), "held before");

    // The process id keeps the event names apart when several test runs share a session.
    const std::string suffix = std::to_string(GetCurrentProcessId());
    const std::string heldName = "TarnwickClipboardHeld" + suffix;
    const std::string releaseName = "TarnwickClipboardRelease" + suffix;
    // Manual-reset events, unset at first: the holder signals the first once it has the clipboard
    // open, and the test signals the second to let it go.
    HANDLE held = CreateEventA(nullptr, TRUE, FALSE, heldName.c_str());
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, releaseName.c_str());
    std::string command = "\"" TARNWICK_TEST_CLIPBOARD_HOLDER "\" " + heldName + " " + releaseName;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION holder{};
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &holder));
    // The process is waited for as well, so a holder that ends early gives WAIT_OBJECT_0 + 1 and
    // fails the check, where waiting for the event alone would never return.
    const HANDLE waits[] = {held, holder.hProcess};
    ASSERT_EQ(WaitForMultipleObjects(2, waits, FALSE, INFINITE), WAIT_OBJECT_0)
        << "the holder ended without opening the clipboard";

    PushButton(Id::CopySNToClipboardId);
    // The serial number alone takes the same way.
    SetForegroundWindow(window->Handle());
    // Injected keys go to the foreground window's focused control, so both are set before the
    // chord is sent.
    SetFocus(Control(Id::UnloadedListId));
    Send(Chord({VK_CONTROL, VK_SHIFT, 'C'}));
    SetEvent(release);
    // Once the holder has ended the clipboard is free again, which the read at the end of the test
    // needs.
    WaitForSingleObject(holder.hProcess, INFINITE);
    for (HANDLE handle : {holder.hProcess, holder.hThread, held, release}) CloseHandle(handle);

    EXPECT_EQ(recordingBox.Shown,
              (std::vector<ShownError>{{"Tarnwick", "Cannot open clipboard."},
                                       {"Tarnwick", "Cannot open clipboard."}}));
    EXPECT_EQ(ClipboardText(CF_TEXT), "held before");
}

struct RowMenuCase {
    const char* Name;
    fake_ostrel::Slot Device;
    std::string Line;
    // Empty where the line shows no serial number: the menu entry must then be greyed and the
    // clipboard must keep what it held.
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
    // Filled in directly, because Plug would give the device its fixed serial number, and a case
    // may need another or one that cannot be read.
    devices.Slots[1] = c.Device;
    Start();
    SetForegroundWindow(window->Handle());
    Turn();
    ASSERT_EQ(Shown(Id::UnloadedListId)[1], c.Line);
    // Taken after the start and its idle read, so any later call would come from copying, which
    // has to work from the line already held.
    const std::size_t calls = devices.Calls.size();
    PutOnClipboard(window->Handle(), "held before");
    {
        // In the disabled cases 's' does nothing and the watcher's Escape closes the menu, so Send
        // returns either way.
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

// The Named serial number fills all sixteen digits and has its top bit set. Blank and Unlisted
// devices do have a serial number, 1, but their lines do not show it, so there is none to copy;
// nor is the "<error>" of a failed read offered as one.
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
    // Built after Start, because OnRow asks the live list box where its row stands.
    const std::pair<const char*, std::vector<INPUT>> ways[] = {
        {"right button", Click(OnRow(0), true)},
        {"Menu key", Chord({VK_APPS})},
        {"Shift+F10", Chord({VK_SHIFT, VK_F10})},
    };
    for (const auto& [name, inputs] : ways) {
        SCOPED_TRACE(name);
        SendMessageW(Control(Id::UnloadedListId), LB_SETCURSEL, 0, 0);
        SetFocus(Control(Id::UnloadedListId));
        // Put back before each way, so that a copy left by the way before cannot pass for this
        // one's.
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

// An empty list still opens its menu, with the serial number greyed. "Copy line" stays enabled and
// ends in the same index error as the button.
TEST_F(Win32WindowTest, MenuOnTheEmptyListCopiesAsTheButtonDoes) {
    Start();
    SetForegroundWindow(window->Handle());
    Turn();
    PutOnClipboard(window->Handle(), "held before");
    {
        MenuWatch menu('c');
        Send(Click(OnRow(0), true));
        EXPECT_EQ(MenuWatch::Opened, (Menus{DeviceListMenu(false)}));
    }
    EXPECT_EQ(recordingBox.Shown,
              (std::vector<ShownError>{{"Tarnwick", "List index out of bounds (-1)"}}));
    EXPECT_EQ(ClipboardText(CF_TEXT), "held before");
}

struct EmptyListCase {
    const char* Name;
    // False starts the window without a device library, which must give a different text from a
    // library that reports no device.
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
    // Only the sizes of the two inks are compared: this reference is black on white, while the
    // list draws in system colours.
    const Image text = Drawn(list, c.Text);
    const RECT textInk = text.Ink(RGB(255, 255, 255));
    ASSERT_LT(ink.left, ink.right) << "nothing drawn";
    EXPECT_EQ(ink.right - ink.left, textInk.right - textInk.left);
    EXPECT_EQ(ink.bottom - ink.top, textInk.bottom - textInk.top);
    // The layout's box as far from the left as from the right, and from the
    // top as from the bottom.
    const int left = ink.left - textInk.left;
    // The ink begins somewhat inside the layout's box, so the reference's own offset is taken off
    // to find where the box stands: ink at 12 with an offset of 2 puts it at 10.
    const int top = ink.top - textInk.top;
    // The gaps on both sides may differ by one, for an odd remainder. A box 200 wide in a list of
    // 301 at left 50 leaves 301 - 50 - 200 = 51 on the right.
    EXPECT_LE(std::abs(left - (shown.Width - left - text.Width)), 1);
    EXPECT_LE(std::abs(top - (shown.Height - top - text.Height)), 1);
    const COLORREF disabled = GetSysColor(COLOR_GRAYTEXT);
    const auto& pixels = shown.Pixels;
    // Smoothed edges blend into the background, so at least one pixel has to carry the exact
    // disabled-text colour.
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
    // With no library a redetection can bring no row, so the rest applies to the other case only.
    if (!c.Library) return;
    Plug(0, 0x8002);
    PushButton(Id::ReloadButtonId);
    Turn();
    RECT row;
    // Row 0 is now the only row, so any ink below its bottom edge would be left over from the
    // explanatory text.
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

TEST_F(Win32WindowTest, TabRunsInTheDesignOrderFromLogListAndKeysReachTheCommands) {
    Plug(0, 0x8002);
    Start();
    SetForegroundWindow(window->Handle());
    Turn();
    std::vector<HWND> focus = {GetFocus()};
    // Four presses pass the other three stops and return to LogList, which shows that the order is
    // a closed ring.
    for (int press = 0; press < 4; ++press) {
        Press(WM_KEYDOWN, VK_TAB);
        focus.push_back(GetFocus());
    }
    EXPECT_EQ(focus, (std::vector<HWND>{Control(Id::LogListId), Control(Id::UnloadedListId),
                                        Control(Id::ReloadButtonId),
                                        Control(Id::CopySNToClipboardId), Control(Id::LogListId)}));
    Send(Chord({VK_SHIFT, VK_TAB}));
    EXPECT_EQ(GetFocus(), Control(Id::CopySNToClipboardId));
    Send(Chord({VK_SHIFT, VK_TAB}));
    EXPECT_EQ(GetFocus(), Control(Id::ReloadButtonId));

    // Alt+R, from wherever the focus is, presses "&Redetect"; so does F5.
    Press(WM_SYSCHAR, 'r', 1 << 29);
    // Each redetection clears the devices once, so the running count tells that the key reached
    // the command, and did so once.
    EXPECT_EQ(Calls("ClearDevices").size(), 1u);
    Press(WM_KEYDOWN, VK_F5);
    EXPECT_EQ(Calls("ClearDevices").size(), 2u);

    // Ctrl+C copies in UnloadedList only.
    PutOnClipboard(window->Handle(), "held before");
    // Ctrl+C arrives as character 3. The focus is not in UnloadedList yet, so nothing may be
    // copied.
    Press(WM_CHAR, 3);
    EXPECT_EQ(ClipboardText(CF_TEXT), "held before");
    SetFocus(Control(Id::UnloadedListId));
    Press(WM_CHAR, 3);
    EXPECT_EQ(ClipboardText(CF_TEXT), RelayCard0);
}

// A gesture may move UnloadedList's selection, never take it away.
TEST_F(Win32WindowTest, GesturesInUnloadedListKeepARowSelected) {
    for (int slot : {0, 1, 2}) Plug(slot, 0x8002);
    Start();
    SetForegroundWindow(window->Handle());
    Turn();
    struct Gesture {
        const char* Name;
        // A function, so that the points on the rows are worked out when the gesture is carried
        // out, not when the table is built.
        std::function<std::vector<INPUT>()> Inputs;
        // From row 1; none where the list box may choose any row.
        std::optional<int> Selected;
    };
    // Wraps a mouse gesture in a held key. The key's release becomes the last input, so that is
    // what Send waits for.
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
        // Each gesture starts from row 1 with the focus in the list, whatever the one before left
        // behind.
        SendMessageW(Control(Id::UnloadedListId), LB_SETCURSEL, 1, 0);
        SetFocus(Control(Id::UnloadedListId));
        Send(gesture.Inputs());
        // Checked for every gesture, including the drag whose final row is left open.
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
        // GW_HWNDPREV gives the sibling directly above in the stacking order, so a window placed
        // between label and list would fail here.
        EXPECT_EQ(GetWindow(Control(list.List), GW_HWNDPREV), label);
        wchar_t text[32] = {};
        GetClassNameW(label, text, 32);
        EXPECT_STREQ(text, L"Static");
        GetWindowTextW(label, text, 32);
        EXPECT_STREQ(text, list.Name);
        EXPECT_FALSE(IsWindowVisible(label));
    }
}

TEST_F(Win32WindowTest, ChildWindowsFollowTheLayoutAtTheDesignSizeAndAfterAResize) {
    Create();
    const double scale = window->PixelScale();
    EXPECT_GE(window->ScaleFactor(), 1.0);
    EXPECT_EQ(Client(), DesignClientSize(scale));
    // Reads the client size and the log's height anew at each call, so the same check serves
    // before and after the resize.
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
    // The frame keeps its size, so what is added to the outer size goes to the client area.
    // SetWindowPos sends WM_SIZE before it returns, so the children can be measured without a turn
    // of the loop.
    SetWindowPos(window->Handle(), nullptr, 0, 0, outer.right - outer.left + Scaled(100, scale),
                 outer.bottom - outer.top + Scaled(50, scale), SWP_NOMOVE | SWP_NOZORDER);
    expectLayout();
    EXPECT_EQ(Bounds(Id::CopySNToClipboardId), copy);
    // The redetect button takes up the growth, moving right by the added width and growing by the
    // added height, while the copy button stays put and the log keeps its height.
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
    // In screen coordinates. Widen leaves the window's corner where it is, so this point stays on
    // the button.
    const POINT middle{(rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2};
    // The steps add up: the window ends 130 design pixels wider than at start.
    for (int extra : {30, 100}) {
        SCOPED_TRACE(extra);
        Widen(Scaled(extra, window->PixelScale()));
        // The list must now reach past the button's left edge; without that overlap the checks
        // below would prove nothing.
        ASSERT_GT(Bounds(Id::UnloadedListId).Width, Bounds(Id::CopySNToClipboardId).Left);
        // As when a row is selected: the list alone repaints.
        InvalidateRect(Control(Id::UnloadedListId), nullptr, TRUE);
        // Paints the list at once. If it drew over the button, the comparison that follows would
        // see it.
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
        // Asked again for each message, since mouse positions are relative to the bar and the bar
        // moves during the drag.
        GetWindowRect(bar, &rect);
        // With the bar's top at 200, a pointer at 181 is sent as -19. MAKELPARAM keeps only 16
        // bits, which a receiver reads as signed, so the jumps of 10000 below still fit.
        SendMessageW(bar, message, message == WM_MOUSEMOVE ? MK_LBUTTON : 0,
                     MAKELPARAM(4, screenY - rect.top));
    };
    RECT start;
    GetWindowRect(bar, &start);
    const int logHeight = Bounds(Id::LogListId).Height;

    moveTo(WM_LBUTTONDOWN, start.top + 1);
    // The bar is held one pixel below its top, and the 1 is kept here so that the drag is exactly
    // 20 design pixels. Upwards makes the log higher, as it lies below the bar.
    moveTo(WM_MOUSEMOVE, start.top + 1 - Scaled(20, scale));
    EXPECT_EQ(Bounds(Id::LogListId).Height, logHeight + Scaled(20, scale));
    // Far beyond either end the drag stops where the pane being squeezed is 30 design pixels high:
    // first the main panel, then the log.
    moveTo(WM_MOUSEMOVE, start.top - 10000);
    EXPECT_EQ(Bounds(Id::MainPanelId).Height, Scaled(30, scale));
    moveTo(WM_MOUSEMOVE, start.top + 10000);
    EXPECT_EQ(Bounds(Id::LogListId).Height, Scaled(30, scale));
    moveTo(WM_LBUTTONUP, start.top + 10000);
    // Letting the button go must release the mouse capture, or later mouse input would still go to
    // the bar.
    EXPECT_EQ(GetCapture(), nullptr);
    // After both extremes the two panes and the bar still fill the client area with no gap or
    // overlap in height.
    EXPECT_EQ(Bounds(Id::LogListId).Height + Bounds(Id::Splitter2Id).Height +
                  Bounds(Id::MainPanelId).Height,
              Client().Height);
}

// The real error box: what it shows, and that the window takes no input meanwhile.
struct SeenBox {
    std::wstring Caption;
    std::wstring Text;
    // Starts as true, so the test's EXPECT_FALSE also fails if the hook never sees a box.
    bool OwnerEnabled = true;
    HWND Owner = nullptr;
};
// Global because the hook procedure is handed no pointer to the test.
SeenBox seenBox;
HHOOK boxHook = nullptr;

// Called as a window of this thread is about to be activated. For a message box it notes the
// contents and then has OK pressed, so the test needs no user.
LRESULT CALLBACK WatchBoxes(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(wParam);
        wchar_t className[16] = {};
        GetClassNameW(box, className, 16);
        // The system's class for dialogs, which message boxes share; the main window's own
        // activation is left alone.
        if (std::wstring(className) == L"#32770") {
            wchar_t text[256] = {};
            GetWindowTextW(box, text, 256);
            seenBox.Caption = text;
            // A message box gives its text control the id 0xFFFF.
            GetDlgItemTextW(box, 0xFFFF, text, 256);
            seenBox.Text = text;
            seenBox.Owner = GetWindow(box, GW_OWNER);
            // Noted while the box is up, because the owner is enabled again once it closes.
            seenBox.OwnerEnabled = seenBox.Owner != nullptr && IsWindowEnabled(seenBox.Owner);
            // Posted, so it is handled by the box's own loop after activation is complete.
            PostMessageW(box, WM_COMMAND, IDOK, 0);
        }
    }
    return CallNextHookEx(boxHook, code, wParam, lParam);
}

TEST_F(Win32WindowTest, ErrorBoxIsCaptionedWithTheTitleAndHoldsTheWindowUntilOk) {
    Win32ErrorBox box;
    Create(&box);
    window->ShowCentred(SW_SHOWNORMAL);
    SetForegroundWindow(window->Handle());
    Turn();
    seenBox = {};
    boxHook = SetWindowsHookExW(WH_CBT, WatchBoxes, nullptr, GetCurrentThreadId());
    // The empty list makes the copy fail and the box appear inside this call, which returns only
    // when the box is closed; everything the test checks has been noted by then.
    PushButton(Id::CopySNToClipboardId);
    UnhookWindowsHookEx(boxHook);
    EXPECT_EQ(seenBox.Caption, L"Tarnwick");
    EXPECT_EQ(seenBox.Text, L"List index out of bounds (-1)");
    EXPECT_EQ(seenBox.Owner, window->Handle());
    EXPECT_FALSE(seenBox.OwnerEnabled);
    EXPECT_TRUE(IsWindowEnabled(window->Handle()));
}

}  // namespace
