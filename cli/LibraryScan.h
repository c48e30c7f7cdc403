// SPDX-License-Identifier: MIT
// The device library's part of a run: binding it, and the window's start-up
// scan (or redetection and scan) through a counting table, within --timeout.
#pragma once

#include <filesystem>
#include <stdexcept>
#include <vector>

#include "catalogue/ProductCatalogue.h"
#include "cli/CommandLine.h"
#include "cli/DeviceListing.h"

// A failure of the device library, told with the window's error box text.
class LibraryFailure : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// The listed devices, in list order. With a timeout and no answer within it,
// names what the library was doing and ends the process with `timedOut`
// there and then: a library call cannot be interrupted.
std::vector<TListedDevice> ScanLibrary(const TListOptions& options,
                                       const std::filesystem::path& programFolder,
                                       const TProductCatalogue& catalogue, int timedOut);
