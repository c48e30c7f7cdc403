// SPDX-License-Identifier: MIT
// Forwarding functions with the library's own signatures and convention.
#include "cli/CountedCalls.h"

namespace {

TOSTRELFunctions target;
std::uint64_t* calls = nullptr;

std::uint32_t OSTREL_CALL CountedGetDevices() {
    ++*calls;
    return target.GetDevices();
}

TOSTRELStatus OSTREL_CALL CountedQueryDeviceInfo(std::int32_t deviceIndex, std::uint32_t* pid,
                                                 std::uint32_t* textLength, char* text,
                                                 std::uint32_t reserved1, std::uint32_t reserved2) {
    ++*calls;
    return target.QueryDeviceInfo(deviceIndex, pid, textLength, text, reserved1, reserved2);
}

std::uint32_t OSTREL_CALL CountedClearDevices() {
    ++*calls;
    return target.ClearDevices();
}

TOSTRELStatus OSTREL_CALL CountedGetDeviceSerialNumber(std::int32_t deviceIndex,
                                                       std::uint64_t* serialNumber) {
    ++*calls;
    return target.GetDeviceSerialNumber(deviceIndex, serialNumber);
}

TOSTRELStatus OSTREL_CALL CountedGenericVendorRead(std::int32_t deviceIndex, std::uint32_t request,
                                                   std::uint32_t value, std::uint32_t index,
                                                   std::uint32_t* dataLength, std::uint8_t* data) {
    ++*calls;
    return target.GenericVendorRead(deviceIndex, request, value, index, dataLength, data);
}
}  // namespace

TOSTRELFunctions CountedCalls(const TOSTRELFunctions& bound, std::uint64_t& count) {
    target = bound;
    calls = &count;
    return {CountedGetDevices, CountedQueryDeviceInfo, CountedClearDevices,
            CountedGetDeviceSerialNumber, CountedGenericVendorRead};
}
