// SPDX-License-Identifier: MIT
// DLLs through LoadLibraryExW and GetProcAddress, for Windows.
#include <windows.h>

#include <stdexcept>

#include "devices/LibraryHandle.h"
#include "windows/ModuleFileName.h"
#include "windows/SystemError.h"
#include "windows/WideText.h"

namespace {

// The system's own text for `error` about `subject` (a file or a module).
// Like dlerror on Linux, it names the subject first, unless the system's
// text names it already in its own place.
std::string Reason(const std::wstring& subject, DWORD error) {
    std::wstring reason = SystemErrorText(error);
    if (reason.empty()) reason = L"error " + std::to_wstring(error);
    const std::size_t insert = reason.find(L"%1");
    if (insert == std::wstring::npos) return Utf8FromWide(subject + L": " + reason);
    return Utf8FromWide(reason.replace(insert, 2, subject));
}

HMODULE LoadBySearch(const std::wstring& fileName) {
    // The program's folder and System32, never the current directory.
    HMODULE module = LoadLibraryExW(fileName.c_str(), nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    if (module == nullptr && GetLastError() == ERROR_INVALID_PARAMETER) {
        // A system without the search flags: the empty DLL directory takes the
        // current directory out of the standard search order.
        SetDllDirectoryW(L"");
        module = LoadLibraryW(fileName.c_str());
    }
    return module;
}

}  // namespace

LibraryHandle LibraryHandle::Open(const std::filesystem::path& folder,
                                  const std::string& fileName) {
    std::error_code ignored;
    const std::filesystem::path besideProgram = folder / fileName;
    const bool inFolder = !folder.empty() && std::filesystem::exists(besideProgram, ignored);
    const std::wstring target =
        inFolder ? besideProgram.wstring() : std::filesystem::path(fileName).wstring();
    // A full path loads that file; the DLLs it needs are then looked for in
    // its own folder first.
    HMODULE module =
        inFolder
            ? LoadLibraryExW(target.c_str(), nullptr,
                             LOAD_LIBRARY_SEARCH_DLL_LOAD_DIR | LOAD_LIBRARY_SEARCH_DEFAULT_DIRS)
            : LoadBySearch(target);
    if (module == nullptr && inFolder && GetLastError() == ERROR_INVALID_PARAMETER) {
        module = LoadLibraryExW(target.c_str(), nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
    }
    if (module == nullptr) {
        const DWORD error = GetLastError();
        throw std::runtime_error("Cannot load the device library " + fileName + ": " +
                                 Reason(target, error));
    }
    return LibraryHandle(module);
}

void* LibraryHandle::Symbol(const char* name, int argumentBytes) const {
    const HMODULE module = static_cast<HMODULE>(native_);
    FARPROC address = GetProcAddress(module, name);
#if defined(_WIN32) && !defined(_WIN64)
    // A stdcall export that was not given a plain name in a .def file keeps
    // its decoration, as Microsoft's compiler writes it.
    if (address == nullptr) {
        const std::string decorated = "_" + std::string(name) + "@" + std::to_string(argumentBytes);
        address = GetProcAddress(module, decorated.c_str());
    }
#else
    (void)argumentBytes;
#endif
    if (address == nullptr) {
        const DWORD error = GetLastError();
        throw std::runtime_error(Reason(ModuleFileName(module), error));
    }
    return reinterpret_cast<void*>(address);
}

std::filesystem::path LibraryHandle::File() const {
    const std::wstring file = ModuleFileName(static_cast<HMODULE>(native_));
    if (file.empty()) throw std::runtime_error(Reason(L"the device library", GetLastError()));
    return file;
}

LibraryHandle::~LibraryHandle() {
    if (native_ != nullptr) FreeLibrary(static_cast<HMODULE>(native_));
}
