// SPDX-License-Identifier: MIT
// Runs the application's idle step each time Qt's event loop has emptied its
// queue and is about to wait.
#pragma once

#include <QObject>

#include "app/core/Application.h"

class QtIdleHost : public QObject {
  public:
    explicit QtIdleHost(TApplication& application);

  private:
    void AboutToBlock();
    TApplication& application_;
};
