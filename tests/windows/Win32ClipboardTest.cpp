// SPDX-License-Identifier: MIT
// The Win32 window's copy to the clipboard: the row in the ANSI code page, an
// empty list's index error, and a clipboard that another program holds open.
#include <gtest/gtest.h>
#include <windows.h>

#include "tests/windows/Win32WindowFixture.h"

namespace {

struct TextCase {
    const char* Name;
    std::string CatalogueName;
    std::string Shown;  // in the list box, as UTF-8
    std::string Text;   // CF_TEXT, in Windows-1252
};
void PrintTo(const TextCase& c, std::ostream* out) { *out << c.Name; }

class Win32TextTest : public Win32WindowTest, public ::testing::WithParamInterface<TextCase> {};

TEST_P(Win32TextTest, RowIsShownByTheTextRuleAndCopiedInTheAnsiCodePage) {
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
    EXPECT_EQ(GetClipboardOwner(), window->Handle());
    EXPECT_TRUE(recordingBox.Shown.empty());
}

INSTANTIATE_TEST_SUITE_P(
    Names, Win32TextTest,
    ::testing::Values(TextCase{"Ascii", "Relay Card", "Relay Card", "Relay Card"},
                      // Bytes 0x80 to 0x9F that are no UTF-8: Windows-1252, as written on Windows.
                      TextCase{"Windows1252", "Z\x80hler \x8A\x9F", "Z\u20AChler \u0160\u0178",
                               "Z\x80hler \x8A\x9F"},
                      TextCase{"Utf8InTheCodePage", "Z\xC3\xA4hler", "Z\u00E4hler", "Z\xE4hler"},
                      TextCase{"Utf8BeyondIt", "\xCE\xA9-Meter", "\u03A9-Meter", "?-Meter"}),
    [](const auto& info) { return std::string(info.param.Name); });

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

    const std::string suffix = std::to_string(GetCurrentProcessId());
    const std::string heldName = "TarnwickClipboardHeld" + suffix;
    const std::string releaseName = "TarnwickClipboardRelease" + suffix;
    HANDLE held = CreateEventA(nullptr, TRUE, FALSE, heldName.c_str());
    HANDLE release = CreateEventA(nullptr, TRUE, FALSE, releaseName.c_str());
    std::string command = "\"" TARNWICK_TEST_CLIPBOARD_HOLDER "\" " + heldName + " " + releaseName;
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION holder{};
    ASSERT_TRUE(CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                               nullptr, &startup, &holder));
    const HANDLE waits[] = {held, holder.hProcess};
    ASSERT_EQ(WaitForMultipleObjects(2, waits, FALSE, INFINITE), WAIT_OBJECT_0)
        << "the holder ended without opening the clipboard";

    PushButton(Id::CopySNToClipboardId);
    // The serial number alone takes the same way.
    SetForegroundWindow(window->Handle());
    SetFocus(Control(Id::UnloadedListId));
    Send(Chord({VK_CONTROL, VK_SHIFT, 'C'}));
    SetEvent(release);
    WaitForSingleObject(holder.hProcess, INFINITE);
    for (HANDLE handle : {holder.hProcess, holder.hThread, held, release}) CloseHandle(handle);

    EXPECT_EQ(recordingBox.Shown,
              (std::vector<ShownError>{{"Tarnwick", "Cannot open clipboard."},
                                       {"Tarnwick", "Cannot open clipboard."}}));
    EXPECT_EQ(ClipboardText(CF_TEXT), "held before");
}

}  // namespace
