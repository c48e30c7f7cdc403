// SPDX-License-Identifier: MIT
// The call log's line for each of the five functions.
#include "simulator/CallLog.h"

#include <cstdio>

namespace {

// Turns a call's arguments or result into one line of text, without the line break and without
// writing it anywhere. Masks and request numbers go through Hex as upper-case digits padded with
// zeros, other numbers are decimal, and optional lengths go through LengthText.
std::string Hex(std::uint32_t value, int digits) {
    // The width is a minimum, so Hex(0x123, 2) gives "123"; 32 bits need at most 8 digits and the
    // terminator.
    char text[16];
    std::snprintf(text, sizeof text, "%0*X", digits, static_cast<unsigned>(value));
    return text;
}

std::string LengthText(const std::uint32_t* length) {
    return length == nullptr ? "-" : std::to_string(*length);
}

}  // namespace

std::string GetDevicesLine(std::uint32_t mask) { return "GetDevices -> " + Hex(mask, 8); }

std::string QueryDeviceInfoLine(std::int32_t deviceIndex, const std::uint32_t* textLength) {
    return "QueryDeviceInfo " + std::to_string(deviceIndex) + " " + LengthText(textLength);
}

std::string ClearDevicesLine() { return "ClearDevices"; }

std::string GetDeviceSerialNumberLine(std::int32_t deviceIndex, TOSTRELStatus status) {
    return "GetDeviceSerialNumber " + std::to_string(deviceIndex) + " -> " + std::to_string(status);
}

std::string GenericVendorReadLine(std::int32_t deviceIndex, std::uint32_t request,
                                  std::uint32_t value, std::uint32_t index,
                                  const std::uint32_t* dataLength) {
    // Device 3, request 0xA, value 16, index 0 and a null length give "GenericVendorRead 3 0A 16 0
    // -".
    return "GenericVendorRead " + std::to_string(deviceIndex) + " " + Hex(request, 2) + " " +
           std::to_string(value) + " " + std::to_string(index) + " " + LengthText(dataLength);
}
