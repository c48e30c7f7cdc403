// SPDX-License-Identifier: MIT
// What the window's logic needs of the system clipboard.
#pragma once

#include <stdexcept>
#include <string>

class EClipboardError : public std::runtime_error {
  public:
    EClipboardError() : std::runtime_error("Cannot open clipboard") {}
};

class Clipboard {
  public:
    virtual ~Clipboard() = default;
    // Replaces everything on the clipboard with the 8-bit text, in the
    // system's plain-text form. Raises EClipboardError when the clipboard
    // cannot be taken; it then keeps what it held.
    virtual void SetAsText(const std::string& text) = 0;
};
