// SPDX-License-Identifier: MIT
// An error's message as the error box shows it, and tarnwick-list writes it.
#pragma once

#include <string>

// A full stop is added when the last character's code lies above that of
// ".", so "(-1)" gets none and "clipboard" one.
std::string ErrorBoxMessage(const std::string& message);
