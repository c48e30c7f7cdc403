// SPDX-License-Identifier: MIT
// The configuration byte read.
#include "devices/ConfigurationRead.h"

namespace {

// Sends one fixed vendor read through the function table it is given and drops the outcome.
constexpr std::uint32_t ConfigurationRequest = 0xA2;
constexpr std::uint32_t ConfigurationValue = 7;
constexpr std::uint32_t ConfigurationIndex = 0;

}  // namespace

void IssueConfigurationByteRead(const TOSTRELFunctions& library, std::int32_t deviceIndex) {
    // Matches the single byte of room in `data`, so the two must change together.
    std::uint32_t dataLength = 1;
    std::uint8_t data = 0;
    library.GenericVendorRead(deviceIndex, ConfigurationRequest, ConfigurationValue,
                              ConfigurationIndex, &dataLength, &data);
}
