// SPDX-License-Identifier: MIT
// The error box on Win32: MessageBox with one OK button and the stop icon,
// owned by the program's active window, which takes no input while it is open.
#pragma once

#include "app/core/ErrorBox.h"

class Win32ErrorBox : public ErrorBox {
  public:
    void ShowError(const std::string& caption, const std::string& message) override;
};
