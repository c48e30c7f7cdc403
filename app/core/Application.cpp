// SPDX-License-Identifier: MIT
// The application object's guard, idle step and error box.
#include "app/core/Application.h"

#include "text/ErrorBoxMessage.h"

bool TApplication::DoIdle() noexcept {
    if (InErrorBox()) return true;
    bool done = true;
    Dispatch([&] { done = idleHook_.Run(); });
    return done;
}

void TApplication::ShowException(const std::string& message) noexcept {
    ++errorBoxDepth_;
    try {
        errorBox_.ShowError(title_, ErrorBoxMessage(message));
    } catch (...) {
        // A box that cannot be shown has nobody left to tell.
    }
    --errorBoxDepth_;
}
