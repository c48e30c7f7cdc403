// SPDX-License-Identifier: MIT
// The call log's lines, one per call to the device library: written by the
// stand-in library and by the tests' recording fake, so that both log alike.
#pragma once

#include <cstdint>
#include <string>

#include "devices/OSTREL.h"

std::string GetDevicesLine(std::uint32_t mask);
// A null `textLength` shows as "-".
std::string QueryDeviceInfoLine(std::int32_t deviceIndex, const std::uint32_t* textLength);
std::string ClearDevicesLine();
std::string GetDeviceSerialNumberLine(std::int32_t deviceIndex, TOSTRELStatus status);
std::string GenericVendorReadLine(std::int32_t deviceIndex, std::uint32_t request,
                                  std::uint32_t value, std::uint32_t index,
                                  const std::uint32_t* dataLength);
