// SPDX-License-Identifier: MIT
// Plain and JSON listings, through the window's text rule.
#include "cli/DeviceListing.h"

#include <algorithm>
#include <nlohmann/json.hpp>

#include "text/DisplayText.h"

namespace {

const char* KindName(TDeviceLineForm form) {
    switch (form) {
        case TDeviceLineForm::Named:
            return "named";
        case TDeviceLineForm::Blank:
            return "blank";
        case TDeviceLineForm::Unlisted:
            break;
    }
    return "unlisted";
}

// UTF-8 text with U+0000 to U+001F and U+007F replaced by U+FFFD. Their bytes
// never occur inside another character's UTF-8 sequence.
std::string WithoutControlCharacters(const std::string& utf8) {
    std::string text;
    text.reserve(utf8.size());
    for (const char c : utf8) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            text += "\xEF\xBF\xBD";
        } else {
            text += c;
        }
    }
    return text;
}

}  // namespace

std::string PlainListing(const std::vector<TListedDevice>& devices) {
    std::string text;
    for (const TListedDevice& device : devices) {
        text += WithoutControlCharacters(DisplayText(device.Line.Text)) + "\n";
    }
    return text;
}

std::optional<std::string> SerialDigits(const TDeviceLine& line) {
    if (!line.SerialNumber) return std::nullopt;
    std::string digits = FormatSerialNumber(*line.SerialNumber);
    std::erase(digits, ' ');
    return digits;
}

std::string MissingSerialReason(const TDeviceLine& line) {
    switch (line.Form) {
        case TDeviceLineForm::Named:
            break;
        case TDeviceLineForm::Blank:
            return "a blank device shows none";
        case TDeviceLineForm::Unlisted:
            return "the catalogue does not name its product";
    }
    return "reading it failed";
}

std::string JsonListing(const std::vector<TListedDevice>& devices,
                        const TProductCatalogue& catalogue) {
    // Fields in the order a reader expects them, not sorted by name.
    using Json = nlohmann::ordered_json;
    Json list = Json::array();
    for (const TListedDevice& device : devices) {
        const TDeviceLine& line = device.Line;
        Json element;
        element["slot"] = device.Entry.DeviceIndex;
        element["pid"] = device.Entry.PID;
        element["pid_hex"] = FormatProductID(device.Entry.PID);
        element["kind"] = KindName(line.Form);
        element["name"] = line.CatalogueEntry
                              ? Json(DisplayText(catalogue.at(*line.CatalogueEntry).Name))
                              : Json(nullptr);
        const std::optional<std::string> digits = SerialDigits(line);
        element["serial"] = digits ? Json(*digits) : Json(nullptr);
        element["serial_error"] = line.Form == TDeviceLineForm::Named && !line.SerialNumber;
        element["line"] = DisplayText(line.Text);
        list.push_back(std::move(element));
    }
    Json document;
    // Raised only when a field is removed or changes its type.
    document["format"] = 1;
    document["devices"] = std::move(list);
    // The window's text rule gives valid UTF-8 whatever the catalogue's bytes,
    // so the strict handler never has anything to refuse.
    return document.dump(2) + "\n";
}
