// SPDX-License-Identifier: MIT
// What the program needs of the error box: a modal message box with one OK
// button and the stop icon, captioned with the application title.
#pragma once

#include <string>

class ErrorBox {
  public:
    virtual ~ErrorBox() = default;
    // Returns once the user has pressed OK. Both texts are 8-bit text.
    virtual void ShowError(const std::string& caption, const std::string& message) = 0;
};

// The message as the box shows it: a full stop is added when the last
// character's code lies above that of ".", so "(-1)" gets none and "clipboard" one.
std::string ErrorBoxMessage(const std::string& message);
