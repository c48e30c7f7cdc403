// SPDX-License-Identifier: MIT
// Runs Tarnwick.exe while a system-wide hook refuses its main window: the
// program shows the reason in its error box, captioned with its title, and
// ends with exit code 1 once OK is pressed.
//
// usage: RefusedWindowUnderWine TARNWICK.EXE REFUSEMAINWINDOW.DLL
#include <windows.h>

#include <cstdio>
#include <string>

#include "windows/WideText.h"

// Hooks window creation before it starts the program, so that the refusal is in place when the
// main window is made, then polls for a visible dialog of that process. If one appears, its
// caption and text are checked and OK is pressed by a posted message; then the hook is removed and
// the exit code read. From the search for the box on, a failed check is printed and counted
// without stopping the run, so the program is still waited for, and the result is 0 only if none
// failed.
int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: RefusedWindowUnderWine TARNWICK.EXE REFUSEMAINWINDOW.DLL\n");
        return 2;
    }
    HMODULE dll = LoadLibraryA(argv[2]);
    const auto refuse = reinterpret_cast<HOOKPROC>(
        reinterpret_cast<void*>(GetProcAddress(dll, "RefuseMainWindow")));
    // Thread 0 stands for all threads of the desktop, which is why the procedure has to live in a
    // DLL that can be loaded into the program's process.
    HHOOK hook = refuse != nullptr ? SetWindowsHookExW(WH_CBT, refuse, dll, 0) : nullptr;
    if (hook == nullptr) {
        std::fprintf(stderr, "FAIL: cannot hook window creation with %s\n", argv[2]);
        return 1;
    }

    std::string command = std::string("\"") + argv[1] + "\"";
    STARTUPINFOA startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION program{};
    if (!CreateProcessA(nullptr, command.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr,
                        &startup, &program)) {
        std::fprintf(stderr, "FAIL: cannot start %s\n", argv[1]);
        return 1;
    }
    // The box, or the program's end, within twenty seconds.
    HWND box = nullptr;
    DWORD processId = 0;
    for (int wait = 0; wait < 200 && box == nullptr; ++wait) {
        // This wait is also the pause between two looks: 200 times 100 ms makes the twenty
        // seconds, cut short if the program ends.
        if (WaitForSingleObject(program.hProcess, 100) == WAIT_OBJECT_0) break;
        for (HWND found = FindWindowW(L"#32770", nullptr); found != nullptr;
             found = FindWindowExW(nullptr, found, L"#32770", nullptr)) {
            // Other programs' dialogs can have the same window class, so the process id decides
            // whose box it is.
            GetWindowThreadProcessId(found, &processId);
            if (processId == program.dwProcessId && IsWindowVisible(found)) box = found;
        }
    }
    int failures = 0;
    const auto check = [&](const char* what, bool ok) {
        if (!ok) {
            std::fprintf(stderr, "FAIL: %s\n", what);
            ++failures;
        }
    };
    check("an error box", box != nullptr);
    if (box != nullptr) {
        wchar_t text[256] = {};
        GetWindowTextW(box, text, 256);
        const std::string caption = Utf8FromWide(text);
        GetDlgItemTextW(box, 0xFFFF, text, 256);
        const std::string message = Utf8FromWide(text);
        std::printf("box: [%s] %s\n", caption.c_str(), message.c_str());
        check("the box is captioned with the title", caption == "Tarnwick");
        // "(error CODE)", or with the system's text for a code it has one for:
        // "(error CODE: TEXT)".
        const std::string start = "Cannot create the main window (error ";
        const bool started = message.starts_with(start);
        // For "(error 5: TEXT)", the digits run from the end of `start` to the colon, so `digits`
        // is 1 and `rest` is ": TEXT)".
        const std::size_t digits =
            started ? message.find_first_not_of("0123456789", start.size()) - start.size() : 0;
        const std::string rest = started ? message.substr(start.size() + digits) : "";
        check("the box says that the window cannot be created, with the error code",
              started && digits > 0 && rest.ends_with(")"));
        // Code 0 must come without a text. For the others, ": " and ")" already take 3 characters,
        // so more than 3 means that some text stands between them.
        check("the system's text for the code", message.substr(start.size(), digits) == "0"
                                                    ? rest == ")"
                                                    : rest.starts_with(": ") && rest.size() > 3);
        PostMessageW(box, WM_COMMAND, IDOK, 0);
    }
    UnhookWindowsHookEx(hook);
    if (WaitForSingleObject(program.hProcess, 20000) != WAIT_OBJECT_0) {
        // The 99 differs from the expected 1, so a program that had to be stopped fails the exit
        // code check as well.
        TerminateProcess(program.hProcess, 99);
        check("the program ends", false);
    }
    DWORD exitCode = 0;
    GetExitCodeProcess(program.hProcess, &exitCode);
    std::printf("exit code: %lu\n", exitCode);
    check("exit code 1", exitCode == 1);
    CloseHandle(program.hProcess);
    CloseHandle(program.hThread);
    return failures == 0 ? 0 : 1;
}
