// SPDX-License-Identifier: MIT
// Loading a catalogue file in a test, and the loaded entries as text to compare.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "catalogue/CatalogueLoader.h"

// A catalogue file's content and the entries it must give.
struct CatalogueCase {
    const char* What;
    std::string Content;
    std::vector<std::string> Entries;  // decimal PID, a space, Name
};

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
