// SPDX-License-Identifier: MIT
// Loading a catalogue file in a test, UTF-16 catalogue text, and the loaded
// entries as text to compare.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "catalogue/CatalogueLoader.h"

// A catalogue file's content and the entries it must give.
struct CatalogueCase {
    const char* What;
    std::string Content;
    std::vector<std::string> Entries;  // decimal PID, a space, Name
};

// `text` as the bytes of UTF-16 text with its byte-order mark.
inline std::string Utf16Bytes(std::u16string_view text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t unit : text) {
        const char high = static_cast<char>(unit >> 8), low = static_cast<char>(unit & 0xFF);
        bytes += bigEndian ? std::string{high, low} : std::string{low, high};
    }
    return bytes;
}

inline std::vector<std::string> Texts(const TProductCatalogue& catalogue) {
    std::vector<std::string> texts;
    for (std::size_t i = 0; i < catalogue.size(); ++i) {
        texts.push_back(std::to_string(catalogue[i].PID) + " " + std::string(catalogue[i].Name));
    }
    return texts;
}

inline TProductCatalogue Load(const std::filesystem::path& folder) {
    TProductCatalogue catalogue;
    LoadProductCatalogue(folder, catalogue);
    return catalogue;
}
