// SPDX-License-Identifier: MIT
// Shared libraries through dlopen, for Linux.
#include <dlfcn.h>
#include <link.h>

#include <stdexcept>

#include "devices/LibraryHandle.h"

namespace {

std::string LastError() {
    const char* reason = dlerror();
    return reason != nullptr ? reason : "unknown reason";
}

}  // namespace

LibraryHandle LibraryHandle::Open(const std::filesystem::path& folder,
                                  const std::string& fileName) {
    std::error_code ignored;
    const std::filesystem::path besideProgram = folder / fileName;
    // A name without a slash makes dlopen search the system's places only,
    // never the current directory.
    const std::string target = !folder.empty() && std::filesystem::exists(besideProgram, ignored)
                                   ? besideProgram.string()
                                   : fileName;
    void* native = dlopen(target.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (native == nullptr) {
        throw std::runtime_error("Cannot load the device library " + fileName + ": " + LastError());
    }
    return LibraryHandle(native);
}

void* LibraryHandle::Symbol(const char* name, int /*argumentBytes*/) const {
    dlerror();
    void* address = dlsym(native_, name);
    if (address == nullptr) throw std::runtime_error(LastError());
    return address;
}

std::filesystem::path LibraryHandle::File() const {
    // The loader records the path it found the library at: relative when a
    // search folder was, such as one in LD_LIBRARY_PATH, to the current
    // directory, which has not changed since. Resolved, so that "../" and
    // links do not hide which file it is.
    link_map* map = nullptr;
    if (dlinfo(native_, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr)
        throw std::runtime_error(LastError());
    std::error_code error;
    std::filesystem::path file = std::filesystem::weakly_canonical(map->l_name, error);
    return error ? std::filesystem::absolute(map->l_name) : file;
}

LibraryHandle::~LibraryHandle() {
    if (native_ != nullptr) dlclose(native_);
}
