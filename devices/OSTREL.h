// SPDX-License-Identifier: MIT
// The five C functions of the maker's device library, as the program and the
// stand-in library both declare them, and the table that holds them once bound.
#pragma once

#include <cstdint>

// The maker's 32-bit Windows library uses stdcall; everywhere else the
// platform's default convention applies.
#if defined(_WIN32) && !defined(_WIN64)
#define OSTREL_CALL __stdcall
#else
#define OSTREL_CALL
#endif

using TOSTRELStatus = std::uint32_t;  // 0 is success, anything else failure

extern "C" {
using TGetDevices = std::uint32_t OSTREL_CALL();
using TQueryDeviceInfo = TOSTRELStatus OSTREL_CALL(std::int32_t deviceIndex, std::uint32_t* pid,
                                                   std::uint32_t* textLength, char* text,
                                                   std::uint32_t reserved1,
                                                   std::uint32_t reserved2);
using TClearDevices = std::uint32_t OSTREL_CALL();
using TGetDeviceSerialNumber = TOSTRELStatus OSTREL_CALL(std::int32_t deviceIndex,
                                                         std::uint64_t* serialNumber);
using TGenericVendorRead = TOSTRELStatus OSTREL_CALL(std::int32_t deviceIndex,
                                                     std::uint32_t request, std::uint32_t value,
                                                     std::uint32_t index, std::uint32_t* dataLength,
                                                     std::uint8_t* data);
}

struct TOSTRELFunctions {
    TGetDevices* GetDevices = nullptr;
    TQueryDeviceInfo* QueryDeviceInfo = nullptr;
    TClearDevices* ClearDevices = nullptr;
    TGetDeviceSerialNumber* GetDeviceSerialNumber = nullptr;
    TGenericVendorRead* GenericVendorRead = nullptr;
};
