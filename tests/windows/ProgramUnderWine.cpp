// SPDX-License-Identifier: MIT
// Runs Tarnwick.exe as a user would, beside the stand-in OSTREL.dll with its
// demo devices and the sample catalogue: finds the window by its caption,
// reads its rows and the labels that name its lists, copies the selected one,
// clicks "Copy to clipboard" in a wider window, copies lines and serial
// numbers through the context menu and the keys, closes the window, and
// checks the clipboard, the exit code and the library's call log; then once
// more without devices, for the empty list's text on the screen.
//
// usage: ProgramUnderWine TARNWICK.EXE
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "app/win32/Win32MainForm.h"
#include "tests/Fixtures.h"
#include "tests/TempFolder.h"
#include "tests/windows/UserInput.h"
#include "windows/WideText.h"

namespace {

using Lines = std::vector<std::string>;

int failures = 0;

template <typename Value>
void Check(const char* what, const Value& actual, const Value& expected) {
    if (actual == expected) return;
    std::fprintf(stderr, "FAIL: %s\n", what);
    ++failures;
}

void Print(const char* title, const Lines& lines) {
    std::printf("%s:\n", title);
    for (const std::string& line : lines) std::printf("  %s\n", line.c_str());
}

Lines Rows(HWND list) {
    Lines rows;
    const int count = static_cast<int>(SendMessageW(list, LB_GETCOUNT, 0, 0));
    for (int row = 0; row < count; ++row) {
        std::wstring text(SendMessageW(list, LB_GETTEXTLEN, row, 0), L'\0');
        SendMessageW(list, LB_GETTEXT, row, reinterpret_cast<LPARAM>(text.data()));
        rows.push_back(Utf8FromWide(text));
    }
    return rows;
}

std::string ClipboardText() {
    std::string text;
    if (!OpenClipboard(nullptr)) return "<cannot open the clipboard>";
    if (HANDLE data = GetClipboardData(CF_TEXT)) {
        text = static_cast<const char*>(GlobalLock(data));
        GlobalUnlock(data);
    }
    CloseClipboard();
    return text;
}

std::wstring Text(HWND window) {
    wchar_t text[64] = {};
    GetWindowTextW(window, text, 64);
    return text;
}

// A point on the screen in row `row` of `list`, near its left end.
POINT OnRow(HWND list, int row) {
    const int height = static_cast<int>(SendMessageW(list, LB_GETITEMHEIGHT, 0, 0));
    POINT point{8, row * height + height / 2};
    ClientToScreen(list, &point);
    return point;
}

void Send(std::vector<INPUT> inputs) { SendInOrder(inputs); }

// Whether `done` comes true within ten seconds. Wine tells no other process
// when a menu opens, and may deliver the pointer's input after keys sent
// later, so the test looks until the window has taken the pointer's.
template <typename Condition>
bool Until(Condition done) {
    const DWORD end = GetTickCount() + 10000;
    while (!done()) {
        if (GetTickCount() >= end) return false;
        MsgWaitForMultipleObjects(0, nullptr, FALSE, 20, QS_ALLINPUT);
    }
    return true;
}

bool MenuOpen() {
    HWND menu = FindWindowW(L"#32768", nullptr);
    return menu != nullptr && IsWindowVisible(menu);
}

// Sends the keys to the program and returns what it put on the clipboard
// first, or "<no copy>" if nothing came within ten seconds.
std::string FirstCopy(HWND listener, const std::vector<INPUT>& keys) {
    Send(keys);
    std::string copied = "<no copy>";
    MSG message;
    Until([&] {
        if (!PeekMessageW(&message, listener, WM_CLIPBOARDUPDATE, WM_CLIPBOARDUPDATE, PM_REMOVE)) {
            return false;
        }
        copied = ClipboardText();
        return true;
    });
    return copied;
}

std::vector<INPUT> Then(std::vector<INPUT> first, const std::vector<INPUT>& second) {
    first.insert(first.end(), second.begin(), second.end());
    return first;
}

// Tarnwick.exe started in `folder`, another folder than its own, which it
// does not look into; none when it shows no window.
struct Program {
    PROCESS_INFORMATION Process{};
    HWND Window = nullptr;
};

std::optional<Program> Start(const std::filesystem::path& exe,
                             const std::filesystem::path& folder) {
    std::wstring command = L"\"" + exe.wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    Program program;
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.wstring().c_str(), &startup, &program.Process)) {
        std::fprintf(stderr, "FAIL: cannot start %s\n", exe.string().c_str());
        return std::nullopt;
    }
    // Idle for the first time: the window is shown, and the program does the
    // idle step before it takes the first of the messages below.
    WaitForInputIdle(program.Process.hProcess, INFINITE);
    // Wine may report the program idle before its window is findable on a
    // loaded machine, so the window is looked for a while.
    const bool found = Until([&] {
        program.Window = FindWindowW(Win32MainForm::ClassName, Win32MainForm::Caption);
        return program.Window != nullptr;
    });
    if (!found) {
        std::fprintf(stderr, "FAIL: no window captioned OSTREL Read Device SerialNumbers\n");
        TerminateProcess(program.Process.hProcess, 1);
        return std::nullopt;
    }
    return program;
}

// Closes the window and returns the exit code.
DWORD Close(const Program& program) {
    PostMessageW(program.Window, WM_CLOSE, 0, 0);
    WaitForSingleObject(program.Process.hProcess, INFINITE);
    DWORD exitCode = 1;
    GetExitCodeProcess(program.Process.hProcess, &exitCode);
    CloseHandle(program.Process.hProcess);
    CloseHandle(program.Process.hThread);
    return exitCode;
}

HWND Control(HWND window, Win32MainForm::ControlId id) {
    if (id == Win32MainForm::LogListId) return GetDlgItem(window, id);
    return GetDlgItem(
        GetDlgItem(GetDlgItem(window, Win32MainForm::MainPanelId), Win32MainForm::Panel5Id), id);
}

// The empty device list as it stands on the screen: some text, centred
// across, none of it darker than the disabled-text colour.
void CheckEmptyListText(HWND list) {
    RECT client;
    GetClientRect(list, &client);
    POINT origin{0, 0};
    ClientToScreen(list, &origin);
    HDC screen = GetDC(nullptr);
    const COLORREF background = GetSysColor(COLOR_WINDOW);
    const COLORREF disabled = GetSysColor(COLOR_GRAYTEXT);
    RECT ink{client.right, client.bottom, 0, 0};
    bool darker = false;
    for (int y = 0; y < client.bottom; ++y) {
        for (int x = 0; x < client.right; ++x) {
            const COLORREF pixel = GetPixel(screen, origin.x + x, origin.y + y);
            if (pixel == background) continue;
            darker = darker || GetRValue(pixel) < GetRValue(disabled);
            ink = {std::min<LONG>(ink.left, x), std::min<LONG>(ink.top, y),
                   std::max<LONG>(ink.right, x + 1), std::max<LONG>(ink.bottom, y + 1)};
        }
    }
    ReleaseDC(nullptr, screen);
    std::printf("empty list: text at %ld,%ld to %ld,%ld in %ld x %ld\n", ink.left, ink.top,
                ink.right, ink.bottom, client.right, client.bottom);
    Check("the empty list shows a text", ink.left < ink.right, true);
    Check("the text is centred across", std::abs(ink.left - (client.right - ink.right)) <= 1, true);
    Check("the text is in the middle", ink.top > 0 && ink.bottom < client.bottom, true);
    Check("the text is no darker than disabled text", darker, false);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: ProgramUnderWine TARNWICK.EXE\n");
        return 2;
    }
    TempFolder folder;
    const std::filesystem::path log = folder.Path() / "calls.log";
    SetEnvironmentVariableW(L"OSTREL_SIM_DEVICES", nullptr);
    SetEnvironmentVariableW(L"OSTREL_SIM_DELAY_MS", nullptr);
    SetEnvironmentVariableW(L"OSTREL_SIM_LOG", log.wstring().c_str());

    const auto program = Start(argv[1], folder.Path());
    if (!program) return 1;
    HWND window = program->Window;
    HWND panel5 = GetParent(Control(window, Win32MainForm::UnloadedListId));
    HWND list = Control(window, Win32MainForm::UnloadedListId);
    const Lines rows = Rows(list);
    Print("rows", rows);
    Check("the rows", rows, DemoSetLines);
    Check("row 0 selected", SendMessageW(list, LB_GETCURSEL, 0, 0), LRESULT{0});

    for (auto [list, label, name] :
         {std::tuple{list, Win32MainForm::DeviceLinesLabelId, L"Device lines"},
          std::tuple{GetDlgItem(window, Win32MainForm::LogListId), Win32MainForm::LogLabelId,
                     L"Log"}}) {
        HWND before = GetWindow(list, GW_HWNDPREV);
        Check("a hidden label just before each list box", GetDlgCtrlID(before), int{label});
        Check("the label's text names the list", Text(before), std::wstring(name));
        Check("the label is hidden", IsWindowVisible(before), FALSE);
    }

    HWND copy = GetDlgItem(panel5, Win32MainForm::CopySNToClipboardId);
    SendMessageW(copy, BM_CLICK, 0, 0);
    const std::string copied = ClipboardText();
    std::printf("clipboard: %s\n", copied.c_str());
    Check("the clipboard holds row 0 as CF_TEXT", copied, DemoSetLines[0]);

    HWND listener =
        CreateWindowExW(0, L"STATIC", L"", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, nullptr, nullptr);
    AddClipboardFormatListener(listener);
    SetForegroundWindow(window);
    // 100 pixels wider: the list reaches under the whole button, which must
    // still take the click.
    RECT outer;
    GetWindowRect(window, &outer);
    SetWindowPos(window, nullptr, 0, 0, outer.right - outer.left + 100, outer.bottom - outer.top,
                 SWP_NOMOVE | SWP_NOZORDER);
    RECT button;
    GetWindowRect(copy, &button);
    const POINT middle{(button.left + button.right) / 2, (button.top + button.bottom) / 2};
    Check("the button under the pointer in the wider window", WindowFromPoint(middle), copy);
    SendMessageW(list, LB_SETCURSEL, 6, 0);
    Check("a click on the button copies the selected row", FirstCopy(listener, Click(middle)),
          DemoSetLines[6]);
    Check("the row stays selected", SendMessageW(list, LB_GETCURSEL, 0, 0), LRESULT{6});

    // Each copy that the window offers, and each that it must refuse before
    // a line copy that shows it did nothing: a click on a row, for the menu
    // or not, then keys.
    const std::vector<INPUT> copyLine = Chord({VK_CONTROL, 'C'});
    const std::vector<INPUT> copySerialNumber = Chord({VK_CONTROL, VK_SHIFT, 'C'});
    const struct {
        const char* What;
        int Row;
        bool Menu;
        std::vector<INPUT> Keys;
        std::string Copied;
    } copies[] = {
        {"the menu's Copy serial number after a right click", 6, true, Chord({'S'}),
         "FEDC BA98 7654 3210"},
        {"the menu's Copy line after a right click", 0, true, Chord({'C'}), DemoSetLines[0]},
        {"Ctrl+Shift+C", 0, false, copySerialNumber, "0000 001F 2A3B 4C5D"},
        {"the Menu key's Copy serial number", 6, false, Then(Chord({VK_APPS}), Chord({'S'})),
         "FEDC BA98 7654 3210"},
        {"Shift+F10's Copy line", 6, false, Then(Chord({VK_SHIFT, VK_F10}), Chord({'C'})),
         DemoSetLines[6]},
        {"nothing from the greyed entry on the <error> line", 4, true,
         Then(Then(Chord({'S'}), Chord({VK_ESCAPE})), copyLine), DemoSetLines[4]},
        {"nothing from Ctrl+Shift+C on the blank-device line", 2, false,
         Then(copySerialNumber, copyLine), DemoSetLines[2]},
    };
    for (const auto& c : copies) {
        Send(Click(OnRow(list, c.Row), c.Menu));
        const bool clicked = Until([&] {
            return SendMessageW(list, LB_GETCURSEL, 0, 0) == c.Row && (!c.Menu || MenuOpen());
        });
        Check(c.What, clicked, true);
        const std::string first = FirstCopy(listener, c.Keys);
        std::printf("%s: %s\n", c.What, first.c_str());
        Check(c.What, first, c.Copied);
    }
    DestroyWindow(listener);

    Check("exit code 0", Close(*program), DWORD{0});

    const Lines calls = ReadLines(log);
    Print("calls", calls);
    // What the Linux program's run asks of the library too: the scan, then
    // the one configuration byte read, to row 0's device.
    Lines expectedCalls = DemoSetScanCalls;
    expectedCalls.push_back("GenericVendorRead 0 A2 7 0 1");
    Check("the calls of the run", calls, expectedCalls);

    // Without devices: the list explains itself, and the scan is all.
    const std::filesystem::path emptyLog = folder.Path() / "empty.log";
    SetEnvironmentVariableW(L"OSTREL_SIM_DEVICES", folder.Write("none.txt", "").wstring().c_str());
    SetEnvironmentVariableW(L"OSTREL_SIM_LOG", emptyLog.wstring().c_str());
    const auto empty = Start(argv[1], folder.Path());
    if (!empty) return 1;
    HWND emptyList = Control(empty->Window, Win32MainForm::UnloadedListId);
    Check("no rows", SendMessageW(emptyList, LB_GETCOUNT, 0, 0), LRESULT{0});
    Check("no row selected", SendMessageW(emptyList, LB_GETCURSEL, 0, 0), LRESULT{LB_ERR});
    CheckEmptyListText(emptyList);
    Check("exit code 0 without devices", Close(*empty), DWORD{0});
    const Lines emptyCalls = ReadLines(emptyLog);
    Print("calls without devices", emptyCalls);
    Check("the calls without devices", emptyCalls, Lines{"GetDevices -> 00000000"});
    return failures == 0 ? 0 : 1;
}
