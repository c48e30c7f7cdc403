// SPDX-License-Identifier: MIT
// tarnwick-list's command line: its options, its usage text, and what a
// command line asks for.
#pragma once

#include <optional>
#include <string>
#include <vector>

struct TListOptions {
    bool Json = false;
    bool Redetect = false;
    // As given: UTF-8 on Windows, the bytes of the argument elsewhere.
    std::optional<std::string> CatalogueFile;
};

enum class TCommandAction { List, Help, Version, UsageError };

struct TCommand {
    TCommandAction Action = TCommandAction::List;
    TListOptions Options;
    // The usage for Help, the name and version for Version, the reason and
    // the usage for UsageError.
    std::string Text;
};

// `arguments` without the program's name.
TCommand ParseCommandLine(const std::vector<std::string>& arguments);
