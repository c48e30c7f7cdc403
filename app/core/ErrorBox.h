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
