// SPDX-License-Identifier: MIT
// Fills the product catalogue from the catalogue file in the program's folder,
// or from a catalogue file named by the user.
#pragma once

#include <filesystem>
#include <istream>

#include "catalogue/ProductCatalogue.h"

inline constexpr char CatalogueFileName[] = "Tarnwick PID.ini";

// Appends one entry per accepted product section of `folder`/"Tarnwick PID.ini",
// in file order. No state of the file makes it fail: a missing, unreadable or
// malformed file gives fewer entries or none.
void LoadProductCatalogue(const std::filesystem::path& folder, TProductCatalogue& catalogue);

// The same for any catalogue file. False when `file` could not be read to its
// end, which gives no entry.
bool LoadProductCatalogueFile(const std::filesystem::path& file, TProductCatalogue& catalogue);

// The same for catalogue text read from a stream opened in binary mode, such
// as standard input or a pipe. False when reading failed, which gives no entry.
bool LoadProductCatalogueStream(std::istream& in, TProductCatalogue& catalogue);
