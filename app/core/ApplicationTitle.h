// SPDX-License-Identifier: MIT
// The application title: the caption of the error box.
#pragma once

#include <string>

// The executable's file name without its folder, cut off before its first
// full stop, with every character after the first in lower case.
std::string ApplicationTitle(const std::string& executablePath);
