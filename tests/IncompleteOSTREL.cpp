// SPDX-License-Identifier: MIT
// A device library that lacks GenericVendorRead, for the binding's all-or-nothing test.
#include "devices/OSTREL.h"

#ifdef _WIN32
// Exports four device functions that return fixed values and write nothing through their pointers.
// C linkage keeps their names unmangled, so a lookup by name finds each of them and a binding
// fails only at the function left out.
#define INCOMPLETE_EXPORT __declspec(dllexport)
#else
#define INCOMPLETE_EXPORT __attribute__((visibility("default")))
#endif

extern "C" {
INCOMPLETE_EXPORT std::uint32_t OSTREL_CALL GetDevices() { return 1; }
INCOMPLETE_EXPORT TOSTRELStatus OSTREL_CALL QueryDeviceInfo(std::int32_t, std::uint32_t*,
                                                            std::uint32_t*, char*, std::uint32_t,
                                                            std::uint32_t) {
    return 0;
}
INCOMPLETE_EXPORT std::uint32_t OSTREL_CALL ClearDevices() { return 0; }
INCOMPLETE_EXPORT TOSTRELStatus OSTREL_CALL GetDeviceSerialNumber(std::int32_t, std::uint64_t*) {
    return 1;
}
}
