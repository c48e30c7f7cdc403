// SPDX-License-Identifier: MIT
// The error box on Qt: an application-modal message box with the critical
// icon, the main window's child while that window is up, so that the
// platform (X11 or Wayland) places it as a child dialog over the window.
#pragma once

#include "app/core/ErrorBox.h"

class QWidget;

class QtErrorBox : public ErrorBox {
  public:
    // The main window, or null once it has gone.
    void SetParent(QWidget* mainWindow) { mainWindow_ = mainWindow; }
    void ShowError(const std::string& caption, const std::string& message) override;

  private:
    QWidget* mainWindow_ = nullptr;
};
