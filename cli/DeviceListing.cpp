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

}  // namespace

std::string PlainListing(const std::vector<TListedDevice>& devices) {
    std::string text;
    for (const TListedDevice& device : devices) text += DisplayText(device.Line.Text) + "\n";
    return text;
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
        if (line.SerialNumber) {
            std::string digits = FormatSerialNumber(*line.SerialNumber);
            std::erase(digits, ' ');
            element["serial"] = digits;
        } else {
            element["serial"] = nullptr;
        }
        element["serial_error"] = line.Form == TDeviceLineForm::Named && !line.SerialNumber;
        element["line"] = DisplayText(line.Text);
        list.push_back(std::move(element));
    }
    Json document;
    document["devices"] = std::move(list);
    // The window's text rule gives valid UTF-8 whatever the catalogue's bytes,
    // so the strict handler never has anything to refuse.
    return document.dump(2) + "\n";
}
