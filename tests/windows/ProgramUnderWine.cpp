// Runs Tarnwick.exe as a user would, beside the stand-in OSTREL.dll with its
// demo devices and the sample catalogue: finds the window by its caption,
// reads its rows, copies the selected one, closes the window, and checks the
// clipboard, the exit code and the library's call log.
//
// usage: ProgramUnderWine TARNWICK.EXE
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

#include "Fixtures.h"
#include "TempFolder.h"
#include "Win32MainForm.h"
#include "WindowsText.h"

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

    // Started in another folder than its own, which it does not look into.
    std::wstring command = L"\"" + std::filesystem::path(argv[1]).wstring() + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION program{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr,
                        folder.Path().wstring().c_str(), &startup, &program)) {
        std::fprintf(stderr, "FAIL: cannot start %s\n", argv[1]);
        return 1;
    }
    // Idle for the first time: the window is shown, and the program does the
    // idle step before it takes the first of the messages below.
    WaitForInputIdle(program.hProcess, INFINITE);
    HWND window = FindWindowW(Win32MainForm::ClassName, Win32MainForm::Caption);
    if (window == nullptr) {
        std::fprintf(stderr, "FAIL: no window captioned OSTREL Read Device SerialNumbers\n");
        TerminateProcess(program.hProcess, 1);
        return 1;
    }
    HWND panel5 =
        GetDlgItem(GetDlgItem(window, Win32MainForm::MainPanelId), Win32MainForm::Panel5Id);
    HWND list = GetDlgItem(panel5, Win32MainForm::UnloadedListId);
    const Lines rows = Rows(list);
    Print("rows", rows);
    Check("the rows", rows, DemoSetLines);
    Check("row 0 selected", SendMessageW(list, LB_GETCURSEL, 0, 0), LRESULT{0});

    SendMessageW(GetDlgItem(panel5, Win32MainForm::CopySNToClipboardId), BM_CLICK, 0, 0);
    const std::string copied = ClipboardText();
    std::printf("clipboard: %s\n", copied.c_str());
    Check("the clipboard holds row 0 as CF_TEXT", copied, DemoSetLines[0]);

    PostMessageW(window, WM_CLOSE, 0, 0);
    WaitForSingleObject(program.hProcess, INFINITE);
    DWORD exitCode = 1;
    GetExitCodeProcess(program.hProcess, &exitCode);
    CloseHandle(program.hProcess);
    CloseHandle(program.hThread);
    Check("exit code 0", exitCode, DWORD{0});

    const Lines calls = ReadLines(log);
    Print("calls", calls);
    // What the Linux program's run asks of the library too: the scan, then
    // the one configuration byte read, to row 0's device.
    Lines expectedCalls = DemoSetScanCalls;
    expectedCalls.push_back("GenericVendorRead 0 A2 7 0 1");
    Check("the calls of the run", calls, expectedCalls);
    return failures == 0 ? 0 : 1;
}
