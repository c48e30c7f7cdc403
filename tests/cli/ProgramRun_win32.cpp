// Runs a program through CreateProcessW with its streams redirected, for
// Windows (and Wine).
#include <windows.h>

#include <stdexcept>

#include "ProgramRun.h"

namespace {

std::wstring Wide(const std::string& utf8) {
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
    std::wstring text(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), text.data(), size);
    return text;
}

// A handle that the program inherits.
class Inherited {
  public:
    explicit Inherited(HANDLE handle) : handle_(handle) {
        if (handle_ == INVALID_HANDLE_VALUE || handle_ == nullptr) {
            throw std::runtime_error("cannot open a stream for the program");
        }
    }
    ~Inherited() { CloseHandle(handle_); }
    Inherited(const Inherited&) = delete;
    Inherited& operator=(const Inherited&) = delete;
    HANDLE Get() const { return handle_; }

  private:
    HANDLE handle_;
};

SECURITY_ATTRIBUTES inheritable{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};

HANDLE OpenFile(const std::filesystem::path& file, DWORD access, DWORD disposition) {
    return CreateFileW(file.wstring().c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE,
                       &inheritable, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

HANDLE OutputHandle(OutputTo output, const std::filesystem::path& file) {
    switch (output) {
        case OutputTo::File:
            break;
        case OutputTo::ClosedPipe: {
            HANDLE reader = nullptr;
            HANDLE writer = nullptr;
            if (!CreatePipe(&reader, &writer, &inheritable, 0)) return nullptr;
            CloseHandle(reader);
            return writer;
        }
        case OutputTo::Unwritable:
            // Made first, then opened for reading only.
            CloseHandle(OpenFile(file, GENERIC_WRITE, CREATE_ALWAYS));
            return OpenFile(file, GENERIC_READ, OPEN_EXISTING);
    }
    return OpenFile(file, GENERIC_WRITE, CREATE_ALWAYS);
}

}  // namespace

int RunToEnd(const std::filesystem::path& program, const std::vector<std::string>& arguments,
             const std::filesystem::path& outputFile, const std::filesystem::path& errorFile,
             OutputTo output) {
    Inherited input(OpenFile(L"NUL", GENERIC_READ, OPEN_EXISTING));
    Inherited out(OutputHandle(output, outputFile));
    Inherited errors(OpenFile(errorFile, GENERIC_WRITE, CREATE_ALWAYS));

    // The arguments hold no quotes and end in no backslash.
    std::wstring command = L"\"" + program.wstring() + L"\"";
    for (const std::string& argument : arguments) command += L" \"" + Wide(argument) + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    startup.dwFlags = STARTF_USESTDHANDLES;
    startup.hStdInput = input.Get();
    startup.hStdOutput = out.Get();
    startup.hStdError = errors.Get();
    PROCESS_INFORMATION process{};
    if (!CreateProcessW(nullptr, command.data(), nullptr, nullptr, TRUE, 0, nullptr, nullptr,
                        &startup, &process)) {
        throw std::runtime_error("cannot start " + program.string());
    }
    WaitForSingleObject(process.hProcess, INFINITE);
    DWORD exitCode = 0;
    GetExitCodeProcess(process.hProcess, &exitCode);
    CloseHandle(process.hProcess);
    CloseHandle(process.hThread);
    return static_cast<int>(exitCode);
}
