// SPDX-License-Identifier: MIT
// tarnwick-list's command line: its options, its usage text, and what a
// command line asks for.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct TListOptions {
    bool Json = false;
    bool Redetect = false;
    // Each kept device's serial number alone, one per line.
    bool Serial = false;
    bool Verbose = false;
    // As given: UTF-8 on Windows, the bytes of the argument elsewhere; "-" for
    // standard input.
    std::optional<std::string> CatalogueFile;
    // Filters: a device is kept when it matches one of each kind given.
    std::vector<int> Slots;
    std::vector<std::uint32_t> Pids;
    // How long the device library may take, binding and scan together.
    std::optional<std::chrono::seconds> Timeout;
};

enum class TCommandAction { List, Help, Version, UsageError };

struct TCommand {
    TCommandAction Action = TCommandAction::List;
    TListOptions Options;
    // The usage for Help, the name and version for Version, the problem with
    // a pointer to --help for UsageError.
    std::string Text;
};

// `arguments` without the program's name.
TCommand ParseCommandLine(const std::vector<std::string>& arguments);
