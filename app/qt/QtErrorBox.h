// SPDX-License-Identifier: MIT
// The error box on Qt: an application-modal message box with the critical icon.
#pragma once

#include "app/core/ErrorBox.h"

class QtErrorBox : public ErrorBox {
  public:
    void ShowError(const std::string& caption, const std::string& message) override;
};
