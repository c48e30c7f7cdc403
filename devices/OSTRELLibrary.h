// SPDX-License-Identifier: MIT
// Binds the device library at run time, all five functions or none, and keeps
// trying at each use until a binding succeeds.
#pragma once

#include <filesystem>
#include <optional>

#include "devices/LibraryHandle.h"
#include "devices/OSTREL.h"

// File name of the device library on this platform.
extern const char* const OSTRELLibraryFileName;

class OSTRELLibrary {
  public:
    // Binds the library found in `searchFolder` first, then through the
    // system loader's own search; never through the current directory.
    explicit OSTRELLibrary(std::filesystem::path searchFolder);
    // A table that is already bound, such as a test's fake.
    explicit OSTRELLibrary(const TOSTRELFunctions& bound);

    // The bound table; binds first if no binding has succeeded yet. Throws
    // std::runtime_error naming the library file or the missing function,
    // with the loader's own reason.
    const TOSTRELFunctions& Functions();
    // The file of the bound library; binds first, as Functions() does. Empty
    // for a table that was given already bound.
    std::filesystem::path File();
    // Whether the latest binding tried failed; false before the first.
    bool BindingFailed() const { return bindingFailed_; }

  private:
    std::filesystem::path searchFolder_;
    std::optional<LibraryHandle> handle_;
    std::optional<TOSTRELFunctions> functions_;
    bool bindingFailed_ = false;
};
