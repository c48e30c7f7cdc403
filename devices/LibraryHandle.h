// SPDX-License-Identifier: MIT
// A loaded shared library, closed when the handle goes; one implementation per platform.
#pragma once

#include <filesystem>
#include <string>
#include <utility>

class LibraryHandle {
  public:
    // Loads `fileName` from `folder` when it is there, otherwise through the
    // system loader's standard search. Throws std::runtime_error with the
    // loader's own reason.
    static LibraryHandle Open(const std::filesystem::path& folder, const std::string& fileName);

    // The address of an exported function; `argumentBytes` finds the
    // decorated name of a 32-bit stdcall export where the plain one is
    // missing. Throws std::runtime_error with the loader's own reason.
    void* Symbol(const char* name, int argumentBytes) const;

    // The full path of the file that was loaded, wherever the search found it.
    std::filesystem::path File() const;

    LibraryHandle(LibraryHandle&& other) noexcept
        : native_(std::exchange(other.native_, nullptr)) {}
    LibraryHandle& operator=(LibraryHandle&& other) noexcept {
        std::swap(native_, other.native_);
        return *this;
    }
    LibraryHandle(const LibraryHandle&) = delete;
    LibraryHandle& operator=(const LibraryHandle&) = delete;
    ~LibraryHandle();

  private:
    explicit LibraryHandle(void* native) : native_(native) {}
    void* native_ = nullptr;
};
