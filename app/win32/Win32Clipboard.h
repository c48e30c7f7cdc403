// SPDX-License-Identifier: MIT
// The clipboard on Win32: the line as CF_TEXT in the ANSI code page, and as
// CF_UNICODETEXT as well where that code page cannot hold it.
#pragma once

#include <windows.h>

#include "app/core/Clipboard.h"

class Win32Clipboard : public Clipboard {
  public:
    void SetOwner(HWND owner) { owner_ = owner; }
    void SetAsText(const std::string& text) override;

  private:
    HWND owner_ = nullptr;
};
