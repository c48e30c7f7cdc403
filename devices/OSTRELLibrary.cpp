// SPDX-License-Identifier: MIT
// All-or-nothing binding of the device library's five functions.
#include "devices/OSTRELLibrary.h"

#include <stdexcept>
#include <string>
#include <utility>

#ifdef _WIN32
const char* const OSTRELLibraryFileName = "OSTREL.dll";
#else
const char* const OSTRELLibraryFileName = "libOSTREL.so";
#endif

namespace {

// Turns a failed lookup into an error that names the library file and the function, keeping the
// loader's reason at the end.
template <typename Function>
Function* Resolve(const LibraryHandle& library, const char* name, int argumentBytes) {
    try {
        return reinterpret_cast<Function*>(library.Symbol(name, argumentBytes));
    } catch (const std::exception& error) {
        throw std::runtime_error("The device library " + std::string(OSTRELLibraryFileName) +
                                 " has no function " + name + ": " + error.what());
    }
}

}  // namespace

OSTRELLibrary::OSTRELLibrary(std::filesystem::path searchFolder)
    : searchFolder_(std::move(searchFolder)) {}

// With functions_ filled from the start, Functions() never opens a library, and handle_ stays
// empty.
OSTRELLibrary::OSTRELLibrary(const TOSTRELFunctions& bound) : functions_(bound) {}

const TOSTRELFunctions& OSTRELLibrary::Functions() {
    if (functions_) return *functions_;
    // Until every function is found, nothing is kept: a failed binding is
    // tried again from scratch at the next use.
    bindingFailed_ = true;
    // Held in a local so that a throw from any lookup below closes the library again.
    LibraryHandle library = LibraryHandle::Open(searchFolder_, OSTRELLibraryFileName);
    TOSTRELFunctions table;
    table.GetDevices = Resolve<TGetDevices>(library, "GetDevices", 0);
    // Six arguments of 4 bytes each in a 32-bit build make 24, giving the decorated name
    // "_QueryDeviceInfo@24".
    table.QueryDeviceInfo = Resolve<TQueryDeviceInfo>(library, "QueryDeviceInfo", 24);
    table.ClearDevices = Resolve<TClearDevices>(library, "ClearDevices", 0);
    table.GetDeviceSerialNumber =
        Resolve<TGetDeviceSerialNumber>(library, "GetDeviceSerialNumber", 8);
    table.GenericVendorRead = Resolve<TGenericVendorRead>(library, "GenericVendorRead", 24);
    // The table's pointers lead into the loaded library, so the handle must live as long as they
    // are used.
    handle_ = std::move(library);
    functions_ = table;
    // Reached only if nothing threw; otherwise the flag stays true.
    bindingFailed_ = false;
    return *functions_;
}

std::filesystem::path OSTRELLibrary::File() {
    // Called for its binding alone; a failure throws from here.
    Functions();
    return handle_ ? handle_->File() : std::filesystem::path();
}
