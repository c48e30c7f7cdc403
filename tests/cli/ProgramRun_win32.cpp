// SPDX-License-Identifier: MIT
// Runs a program through CreateProcessW with its streams redirected, for
// Windows (and Wine).
#include <windows.h>

#include <stdexcept>
#include <string>

#include "tests/cli/ProgramRun.h"
#include "windows/WideText.h"

namespace {

// A handle that the program inherits.
class Inherited {
  public:
    // CreateFileW reports failure as INVALID_HANDLE_VALUE and OutputHandle reports a failed pipe
    // as null, so both are refused. After a throw here the destructor does not run, and the bad
    // value is never passed to CloseHandle.
    explicit Inherited(HANDLE handle) : handle_(handle) {
        if (handle_ == INVALID_HANDLE_VALUE || handle_ == nullptr) {
            throw std::runtime_error("cannot open a stream for the program");
        }
    }
    ~Inherited() { CloseHandle(handle_); }
    // A copy would close the same handle a second time.
    Inherited(const Inherited&) = delete;
    Inherited& operator=(const Inherited&) = delete;
    HANDLE Get() const { return handle_; }

  private:
    HANDLE handle_;
};

// The TRUE marks handles made with these attributes as inheritable; without it the program could
// not use them as its streams.
SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};

// The result is not checked here: a failure comes back as INVALID_HANDLE_VALUE, which Inherited
// turns into an exception.
HANDLE OpenFile(const std::filesystem::path& file, DWORD access, DWORD disposition) {
    return CreateFileW(file.wstring().c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inheritable, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

// The caller owns the handle returned and must close it, which RunToEnd does by wrapping it in
// Inherited.
HANDLE OutputHandle(OutputTo output, const std::filesystem::path& file) {
    switch (output) {
        case OutputTo::File:
            break;
        case OutputTo::ClosedPipe: {
            HANDLE reader = nullptr;
            HANDLE writer = nullptr;
            if (!CreatePipe(&reader, &writer, &inheritable, 0)) return nullptr;
            // The reading end is inheritable too, so it has to be closed before the program
            // starts: a copy of it in the program would keep the pipe whole, and writes would not
            // fail.
            CloseHandle(reader);
            return writer;
        }
        case OutputTo::Unwritable:
            // Made first, then opened for reading only.
            CloseHandle(OpenFile(file, GENERIC_WRITE, CREATE_ALWAYS));
            // Writes through this handle fail because it lacks write access, though the file
            // itself exists.
            return OpenFile(file, GENERIC_READ, OPEN_EXISTING);
    }
    return OpenFile(file, GENERIC_WRITE, CREATE_ALWAYS);
}

// The exit status of the program, run to its end with these streams.
int RunWith(const std::filesystem::path& program, const std::vector<std::string>& arguments,
            HANDLE input, HANDLE output, HANDLE errors) {
    // The arguments hold no quotes and end in no backslash.
    std::wstring command = L"\"" + program.wstring() + L"\"";
    // Each argument gets its own quotes, so one with a space stays whole: the program a.exe with
    // the arguments x and "y z" gives "a.exe" "x" "y z".
    for (const std::string& argument : arguments)
        command += L" \"" + WideFromUtf8(argument) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    // Without this flag the three handles below are ignored.
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input;
    startup.hStdOutput = output;
    startup.hStdError = errors;
    PROCESS_INFORMATION process{};
    // With no application name given, the first quoted word of the command names the program.
    // CreateProcessW may write into the command line, hence the mutable buffer, and the first TRUE
    // lets the handles be inherited.
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        throw std::runtime_error("cannot start " + program.string() + " (error " +
                                 std::to_string(GetLastError()) + ")");
    }
    // The exit code is final only after the end; before it, GetExitCodeProcess gives STILL_ACTIVE.
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    // Codes above the range of int turn negative: 0xC0000005 becomes -1073741819.
    return static_cast<int>(exitCode);
}

}  // namespace

int RunToEnd(const std::filesystem::path& program, const std::vector<std::string>& arguments,
             const std::filesystem::path& inputFile, const std::filesystem::path& outputFile,
             const std::filesystem::path& errorFile, OutputTo output) {
    Inherited out(OutputHandle(output, outputFile));
    Inherited errors(OpenFile(errorFile, GENERIC_WRITE, CREATE_ALWAYS));
    if (inputFile == ClosedInput)
        return RunWith(program, arguments, nullptr, out.Get(), errors.Get());
    // NUL reads as an immediate end of file, so an empty path gives the program an empty standard
    // input rather than none.
    Inherited input(OpenFile(inputFile.empty() ? std::filesystem::path(L"NUL") : inputFile,
                             GENERIC_READ, OPEN_EXISTING));
    return RunWith(program, arguments, input.Get(), out.Get(), errors.Get());
}

ConsoleRun RunOnConsole(const std::filesystem::path& program,
                        const std::vector<std::string>& arguments, unsigned codePage) {
    // A console of its own: the one that Wine gives a program whose streams
    // are redirected has no screen buffer to read back.
    FreeConsole();
    if (!AllocConsole()) throw std::runtime_error("cannot make a console");
    // The code page belongs to the console, which the program shares, so it is set before the
    // program starts.
    SetConsoleOutputCP(codePage);
    Inherited screen(CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE,
                                               FILE_SHARE_READ | FILE_SHARE_WRITE, &inheritable,
                                               CONSOLE_TEXTMODE_BUFFER, nullptr));
    Inherited input(OpenFile(L"NUL", GENERIC_READ, OPEN_EXISTING));
    ConsoleRun run;
    // Standard error goes to the same screen buffer, so its lines appear among the rows.
    run.ExitCode = RunWith(program, arguments, input.Get(), screen.Get(), screen.Get());
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(screen.Get(), &info)) {
        throw std::runtime_error("cannot read the console's screen buffer");
    }
    // The cursor's own row is left out: with the cursor on row 3, rows 0 to 2 are read.
    for (SHORT row = 0; row < info.dwCursorPosition.Y; ++row) {
        std::wstring text(static_cast<std::size_t>(info.dwSize.X), L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(screen.Get(), text.data(), static_cast<DWORD>(text.size()),
                                    COORD{0, row}, &read);
        text.resize(read);
        while (!text.empty() && text.back() == L' ') text.pop_back();
        run.Rows.push_back(Utf8FromWide(text));
    }
    return run;
}
