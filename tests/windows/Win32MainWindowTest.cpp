// SPDX-License-Identifier: MIT
// The Win32 window's start and its commands: the rows in the hidden window,
// the idle read in the message loop, the redetection, the tab order and the
// keys through the dialog manager, and the real error box.
#include <gtest/gtest.h>
#include <windows.h>

#include <cstdio>

#include "app/win32/Win32ErrorBox.h"
#include "tests/windows/Win32WindowFixture.h"

namespace {

// Checks the real Win32 main window inside the test process, with a fake device library behind it.
// The usual path is to plug devices into the fixture's state, create the window, work its controls
// with messages or input, and compare rows, focus, clipboard and recorded library calls. Rows
// appear when the window is created or redetection is pressed, while the vendor read comes only
// from the idle step, so tests call Turn where they expect it. A start case lists the slots to
// plug, in the order its rows are expected. The last test hooks the thread to read and close a
// real message box.
struct StartCase {
    const char* Name;
    std::vector<int> Slots;
};
void PrintTo(const StartCase& c, std::ostream* out) { *out << c.Name; }

class Win32StartUpTest : public Win32WindowTest, public ::testing::WithParamInterface<StartCase> {};

TEST_P(Win32StartUpTest, RowsStandInTheHiddenWindowAndTheFirstIdleStepReads) {
    Lines expected;
    for (int slot : GetParam().Slots) {
        // The catalogue names only product 8002, so these ids come out as unknown: slot 30 gives
        // 0x101E and the line "Unknown PID [101E] (Device #30)".
        Plug(slot, 0x1000 + slot);
        char line[64];
        std::snprintf(line, sizeof line, "Unknown PID [%04X] (Device #%d)", 0x1000 + slot, slot);
        expected.push_back(line);
    }
    Create();
    EXPECT_FALSE(IsWindowVisible(window->Handle()));
    EXPECT_EQ(Shown(Id::UnloadedListId), expected);
    EXPECT_EQ(Selected(), expected.empty() ? -1 : 0);
    EXPECT_TRUE(Shown(Id::LogListId).empty());
    EXPECT_TRUE(Calls("GenericVendorRead").empty());

    window->ShowCentred(SW_SHOWNORMAL);
    EXPECT_TRUE(IsWindowVisible(window->Handle()));
    Turn();
    // The second turn would bring out a repeated read, since the calls compared below must hold
    // exactly one.
    Turn();
    if (expected.empty()) {
        EXPECT_TRUE(Calls("GenericVendorRead").empty());
    } else {
        // Creation selects row 0, so the read goes to the first slot listed, slot 1 in the Three
        // case.
        EXPECT_EQ(Calls("GenericVendorRead"),
                  Lines{"GenericVendorRead " + std::to_string(GetParam().Slots[0]) + " A2 7 0 1"});
    }
    wchar_t caption[64];
    GetWindowTextW(window->Handle(), caption, 64);
    EXPECT_STREQ(caption, L"OSTREL Read Device SerialNumbers");
    EXPECT_TRUE(recordingBox.Shown.empty());
}

// Slots 0 to 31 set every bit of the device mask, which Plug fills with 1u << slot.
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
    // LB_SETCURSEL sends the parent no LBN_SELCHANGE, so the read can reach slot 5 only if the
    // selection is looked up at the idle step.
    SendMessageW(Control(Id::UnloadedListId), LB_SETCURSEL, 1, 0);
    window->ShowCentred(SW_SHOWNORMAL);
    Turn();
    PushButton(Id::ReloadButtonId);
    Turn();
    SendMessageW(Control(Id::UnloadedListId), LB_SETCURSEL, 1, 0);
    Turn();
    EXPECT_EQ(Calls("GenericVendorRead"), Lines{"GenericVendorRead 5 A2 7 0 1"});
    EXPECT_EQ(Calls("ClearDevices").size(), 1u);
}

TEST_F(Win32WindowTest, StartWithoutDevicesReadsAfterTheRedetectionThatFindsOne) {
    Start();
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
    SendMessageW(Control(Id::UnloadedListId), LB_SETCURSEL, 1, 0);
    // Clearing the mask unplugs slots 1 and 2; their entries in Slots stay filled.
    devices.Mask = 0;
    Plug(5, 0x1234);
    PushButton(Id::ReloadButtonId);
    EXPECT_EQ(Shown(Id::UnloadedListId), Lines{"Unknown PID [1234] (Device #5)"});
    EXPECT_EQ(Selected(), 0);
    PushButton(Id::CopySNToClipboardId);
    EXPECT_EQ(ClipboardText(CF_TEXT), "Unknown PID [1234] (Device #5)");
    EXPECT_TRUE(recordingBox.Shown.empty());
}

TEST_F(Win32WindowTest, TabRunsInTheDesignOrderFromLogListAndKeysReachTheCommands) {
    Plug(0, 0x8002);
    Start();
    SetForegroundWindow(window->Handle());
    Turn();
    std::vector<HWND> focus = {GetFocus()};
    // There are four tab stops, so the fourth press must come round to LogList again.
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
    EXPECT_EQ(Calls("ClearDevices").size(), 1u);
    Press(WM_KEYDOWN, VK_F5);
    EXPECT_EQ(Calls("ClearDevices").size(), 2u);

    // Ctrl+C copies in UnloadedList only.
    PutOnClipboard(window->Handle(), "held before");
    // Character 3 is what Ctrl+C becomes once the key message is translated.
    Press(WM_CHAR, 3);
    EXPECT_EQ(ClipboardText(CF_TEXT), "held before");
    SetFocus(Control(Id::UnloadedListId));
    Press(WM_CHAR, 3);
    EXPECT_EQ(ClipboardText(CF_TEXT), RelayCard0);
}

// The real error box: what it shows, and that the window takes no input meanwhile.
struct SeenBox {
    std::wstring Caption;
    std::wstring Text;
    bool OwnerEnabled = true;
    HWND Owner = nullptr;
};
// A hook procedure gets no context pointer, so what it sees has to go through globals.
SeenBox seenBox;
HHOOK boxHook = nullptr;

LRESULT CALLBACK WatchBoxes(int code, WPARAM wParam, LPARAM lParam) {
    if (code == HCBT_ACTIVATE) {
        HWND box = reinterpret_cast<HWND>(wParam);
        wchar_t className[16] = {};
        GetClassNameW(box, className, 16);
        // #32770 is the window class of system dialogs, message boxes among them; other windows'
        // activations pass by.
        if (std::wstring(className) == L"#32770") {
            wchar_t text[256] = {};
            GetWindowTextW(box, text, 256);
            seenBox.Caption = text;
            GetDlgItemTextW(box, 0xFFFF, text, 256);
            seenBox.Text = text;
            seenBox.Owner = GetWindow(box, GW_OWNER);
            seenBox.OwnerEnabled = seenBox.Owner != nullptr && IsWindowEnabled(seenBox.Owner);
            // Posted, not sent, so that the box finishes activating before OK closes it.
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
    // With no device plugged the copy fails on index -1. The click returns only after the box has
    // closed, so the hook must be in place before it and can go right after.
    PushButton(Id::CopySNToClipboardId);
    UnhookWindowsHookEx(boxHook);
    EXPECT_EQ(seenBox.Caption, L"Tarnwick");
    EXPECT_EQ(seenBox.Text, L"List index out of bounds (-1)");
    EXPECT_EQ(seenBox.Owner, window->Handle());
    EXPECT_FALSE(seenBox.OwnerEnabled);
    EXPECT_TRUE(IsWindowEnabled(window->Handle()));
}

}  // namespace
