// SPDX-License-Identifier: MIT
// Parser of the devices file, and the built-in demo set written in its form.
#include "simulator/DevicesFile.h"

#include <charconv>

namespace {

// Parses text line by line into 32 optional device slots. ParseDevicesFile cuts off comments,
// Fields splits the rest at blanks, and ParseLine checks the fields with Number and fills a
// device. A bad line costs that line alone: its reason goes to the problem list and parsing goes
// on. The fields are views into the caller's text, so that text must outlive them.
bool IsBlank(char c) { return c == ' ' || c == '\t' || c == '\r'; }

std::vector<std::string_view> Fields(std::string_view line) {
    std::vector<std::string_view> fields;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsBlank(line[i])) ++i;
        std::size_t start = i;
        while (i < line.size() && !IsBlank(line[i])) ++i;
        // Blanks at the end of a line leave start at line.size(), and without this test they would
        // add an empty field.
        if (i > start) fields.push_back(line.substr(start, i - start));
    }
    return fields;
}

template <typename T>
std::optional<T> Number(std::string_view text, int base, std::size_t maxDigits) {
    // The limit counts leading zeros too: a PID of nine digits is refused even when its value
    // would fit.
    if (text.empty() || text.size() > maxDigits) return std::nullopt;
    T value{};
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // from_chars stops at the first character it cannot use, so "12G4" in base 16 reads 0x12 and
    // is refused here because the end was not reached.
    if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

// Fills `device` and the slot from one line's fields, or says what is wrong.
std::optional<std::string> ParseLine(const std::vector<std::string_view>& fields, int& slot,
                                     SimulatedDevice& device) {
    if (fields.size() < 3 || fields.size() > 4) {
        return "expected SLOT PID SERIAL [FLAGS], found " + std::to_string(fields.size()) +
               " fields";
    }
    const auto slotNumber = Number<unsigned>(fields[0], 10, 2);
    // Two digits allow up to 99, and the slot later indexes an array of 32.
    if (!slotNumber || *slotNumber > 31) {
        return "slot '" + std::string(fields[0]) + "' is not a number from 0 to 31";
    }
    slot = static_cast<int>(*slotNumber);
    const auto pid = Number<std::uint32_t>(fields[1], 16, 8);
    if (!pid) {
        return "product ID '" + std::string(fields[1]) + "' is not 1 to 8 hexadecimal digits";
    }
    device.PID = *pid;
    // With "fail" the serial number stays empty, which marks a device whose serial number cannot
    // be read. The word cannot be mistaken for a number, as "i" and "l" are no hexadecimal digits.
    if (fields[2] != "fail") {
        device.SerialNumber = Number<std::uint64_t>(fields[2], 16, 16);
        if (!device.SerialNumber) {
            return "serial number '" + std::string(fields[2]) +
                   "' is neither 1 to 16 hexadecimal digits nor 'fail'";
        }
    }
    if (fields.size() == 4) {
        std::string_view flags = fields[3];
        while (true) {
            const std::size_t comma = flags.find(',');
            // Without a comma, find gives npos and substr takes all that is left. "nopid," sets
            // NoPID, then leaves an empty flag, which is refused as unknown.
            const std::string_view flag = flags.substr(0, comma);
            if (flag == "nopid") {
                device.NoPID = true;
            } else {
                return "unknown flag '" + std::string(flag) + "'";
            }
            if (comma == std::string_view::npos) break;
            flags.remove_prefix(comma + 1);
        }
    }
    return std::nullopt;
}

}  // namespace

SimulatedDevices ParseDevicesFile(std::string_view text, const std::string& fileName) {
    SimulatedDevices devices;
    std::array<int, 32> lineOfSlot{};
    int lineNumber = 0;
    while (!text.empty()) {
        ++lineNumber;
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // A last line without a line break empties the text, which ends the loop.
        text.remove_prefix(end == std::string_view::npos ? text.size() : end + 1);
        line = line.substr(0, line.find('#'));
        const auto fields = Fields(line);
        if (fields.empty()) continue;

        const std::string where = fileName + ":" + std::to_string(lineNumber) + ": ";
        int slot = 0;
        // A new device per line keeps values of a half-parsed, skipped line out of the next one.
        SimulatedDevice device;
        if (const auto problem = ParseLine(fields, slot, device)) {
            devices.Problems.push_back(where + *problem + "; line skipped");
            continue;
        }
        // The later line wins, and the message names the line it replaces.
        if (devices.Slots[slot]) {
            devices.Problems.push_back(
                where + "slot " + std::to_string(slot) + " was already given on line " +
                std::to_string(lineOfSlot[slot]) + "; this line replaces it");
        }
        devices.Slots[slot] = device;
        lineOfSlot[slot] = lineNumber;
    }
    return devices;
}

std::string_view BuiltInDevices() {
    return "# slot  product ID  serial number\n"
           "0   8002   0000001F2A3B4C5D\n"
           "2   1ABCD  0000000000000002\n"
           "3   8613   0000000000000003\n"
           "4   0000   0000000000000004\n"
           "5   8002   fail\n"
           "9   0613   0000000000000009\n"
           "17  8001   FEDCBA9876543210\n"
           "31  04D2   000000000000001F\n";
}
