// SPDX-License-Identifier: MIT
// Where tarnwick-list takes its product catalogue from: the file that
// --catalogue names, standard input for "-", or "Tarnwick PID.ini" in the
// program's folder.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "catalogue/ProductCatalogue.h"

struct TCatalogueSource {
    // The file or stream read, as a message shows it.
    std::string Name;
    // False when the program's own catalogue could not be read.
    bool Found = true;
};

// Fills `catalogue`. Only the program's own catalogue may be missing, as in
// the window; a catalogue that the user named and that cannot be read throws
// std::runtime_error with the system's reason, and gives no entry.
TCatalogueSource ReadCatalogue(const std::optional<std::string>& argument,
                               const std::filesystem::path& programFolder,
                               TProductCatalogue& catalogue);
