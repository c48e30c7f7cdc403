// SPDX-License-Identifier: MIT
// The clipboard on Qt, as plain text converted by the text rule.
#pragma once

#include "app/core/Clipboard.h"

class QtClipboard : public Clipboard {
  public:
    void SetAsText(const std::string& text) override;
};
