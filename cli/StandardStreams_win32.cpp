// SPDX-License-Identifier: MIT
// Standard streams, command line and program folder on Windows: a console
// gets UTF-16 through WriteConsoleW, so that names show in any code page; a
// file or a pipe gets the UTF-8 bytes.
#include <windows.h>
// After windows.h, which it needs.
#include <shellapi.h>

#include <fcntl.h>
#include <io.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <system_error>

#include "cli/StandardStreams.h"
#include "windows/ModuleFileName.h"
#include "windows/WideText.h"

namespace {

// The C++ runtime asks the system for the text.
std::string SystemReason(DWORD error) {
    return std::system_category().message(static_cast<int>(error));
}

// Every byte, or every character on a console; the system's error code of a
// failed write, or 0.
DWORD WriteAll(DWORD which, std::string_view text) {
    HANDLE stream = GetStdHandle(which);
    if (stream == INVALID_HANDLE_VALUE || stream == nullptr) return ERROR_INVALID_HANDLE;
    DWORD mode = 0;
    if (GetConsoleMode(stream, &mode)) {
        const std::wstring wide = WideFromUtf8(text);
        // Small pieces: older consoles refuse a single large write.
        constexpr std::size_t piece = 8192;
        for (std::size_t done = 0; done < wide.size();) {
            DWORD written = 0;
            const auto count = static_cast<DWORD>(std::min(piece, wide.size() - done));
            if (!WriteConsoleW(stream, wide.data() + done, count, &written, nullptr)) {
                return GetLastError();
            }
            done += written;
        }
        return 0;
    }
    while (!text.empty()) {
        DWORD written = 0;
        if (!WriteFile(stream, text.data(), static_cast<DWORD>(text.size()), &written, nullptr)) {
            return GetLastError();
        }
        text.remove_prefix(written);
    }
    return 0;
}

}  // namespace

void PrepareStandardStreams() {}

std::vector<std::string> CommandLineArguments(int /*argc*/, char** /*argv*/) {
    // The C runtime's argv has the ANSI code page's characters only.
    int count = 0;
    wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
    if (arguments == nullptr) {
        throw std::runtime_error("cannot read the command line: " + SystemReason(GetLastError()));
    }
    std::vector<std::string> utf8;
    for (int i = 1; i < count; ++i) utf8.push_back(Utf8FromWide(arguments[i]));
    LocalFree(arguments);
    return utf8;
}

std::filesystem::path PathFromArgument(const std::string& argument) {
    return std::filesystem::path(WideFromUtf8(argument));
}

std::string PathText(const std::filesystem::path& path) { return Utf8FromWide(path.wstring()); }

std::istream& StandardInput() {
    const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
    if (input == nullptr || input == INVALID_HANDLE_VALUE) {
        throw std::system_error(ERROR_INVALID_HANDLE, std::system_category());
    }
    // Synchronised with the C runtime's stdin, which reads in text mode
    // unless told otherwise.
    _setmode(_fileno(stdin), _O_BINARY);
    return std::cin;
}

std::filesystem::path ProgramFolder() {
    const std::wstring file = ModuleFileName(nullptr);
    if (file.empty()) {
        throw std::runtime_error("cannot find the program's file: " + SystemReason(GetLastError()));
    }
    return std::filesystem::path(file).parent_path();
}

void WriteStandardOutput(std::string_view text) {
    const DWORD error = WriteAll(STD_OUTPUT_HANDLE, text);
    // Each code that Windows gives for a reader that has gone; Wine gives the
    // last one for a Unix pipe, as from `| true`.
    if (error == ERROR_NO_DATA || error == ERROR_BROKEN_PIPE || error == ERROR_PIPE_NOT_CONNECTED) {
        throw BrokenPipe("the reader of standard output has gone");
    }
    if (error != 0)
        throw std::runtime_error("cannot write to standard output: " + SystemReason(error));
}

void WriteStandardError(std::string_view text) noexcept {
    try {
        WriteAll(STD_ERROR_HANDLE, text);
    } catch (...) {
        // Out of memory for the wide text: nowhere left to say so.
    }
}

void EndNow(int status) noexcept {
    // Not ExitProcess: that tells every DLL first, under the loader's lock,
    // which a thread stuck in the device library may hold.
    TerminateProcess(GetCurrentProcess(), static_cast<UINT>(status));
    std::_Exit(status);
}
