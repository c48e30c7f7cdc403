// SPDX-License-Identifier: MIT
// The text of one device line, made from a device's product ID, its device
// index and the product catalogue.
#pragma once

#include <cstdint>
#include <string>

#include "catalogue/ProductCatalogue.h"
#include "devices/OSTREL.h"

inline constexpr std::uint32_t BlankDevicePID = 0x8613;

// Sixteen upper-case hexadecimal digits in four groups of four: "0000 001F 2A3B 4C5D".
std::string FormatSerialNumber(std::uint64_t serialNumber);

// Upper-case hexadecimal, at least four digits, as the unlisted-device line has it.
std::string FormatProductID(std::uint32_t pid);

enum class TDeviceLineForm { Named, Blank, Unlisted };

// A device line and what it was made from.
struct TDeviceLine {
    TDeviceLineForm Form = TDeviceLineForm::Unlisted;
    std::string Text;
    // The catalogue entry that names the device, for the named form.
    std::optional<std::size_t> CatalogueEntry;
    // The serial number of a named device, unless reading it failed.
    std::optional<std::uint64_t> SerialNumber;
};

// Reads the serial number through `library` only for a device that the
// catalogue names.
TDeviceLine FormatDeviceLine(const TOSTRELFunctions& library, std::uint32_t pid,
                             std::uint32_t deviceIndex, const TProductCatalogue& catalogue);
