// The text of one device line, made from a device's product ID, its device
// index and the product catalogue.
#pragma once

#include <cstdint>
#include <string>

#include "OSTREL.h"
#include "ProductCatalogue.h"

inline constexpr std::uint32_t BlankDevicePID = 0x8613;

// Sixteen upper-case hexadecimal digits in four groups of four: "0000 001F 2A3B 4C5D".
std::string FormatSerialNumber(std::uint64_t serialNumber);

// Reads the serial number through `library` only for a device that the
// catalogue names.
std::string FormatDeviceLine(const TOSTRELFunctions& library, std::uint32_t pid,
                             std::uint32_t deviceIndex, const TProductCatalogue& catalogue);
