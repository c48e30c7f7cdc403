// SPDX-License-Identifier: MIT
// The application object's guard, idle step and error box.
#include "app/core/Application.h"

std::string ErrorBoxMessage(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}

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
