// A device library that lacks GenericVendorRead, for the binding's all-or-nothing test.
#include "OSTREL.h"

extern "C" {
__attribute__((visibility("default"))) std::uint32_t GetDevices() { return 1; }
__attribute__((visibility("default"))) TOSTRELStatus QueryDeviceInfo(std::int32_t, std::uint32_t*,
                                                                     std::uint32_t*, char*,
                                                                     std::uint32_t, std::uint32_t) {
    return 0;
}
__attribute__((visibility("default"))) std::uint32_t ClearDevices() { return 0; }
__attribute__((visibility("default"))) TOSTRELStatus GetDeviceSerialNumber(std::int32_t,
                                                                           std::uint64_t*) {
    return 1;
}
}
