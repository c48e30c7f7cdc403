// SPDX-License-Identifier: MIT
// The application object's single slot for an idle handler.
#pragma once

#include <functional>

class IdleHook {
  public:
    // Called with the done flag, true on entry; a handler that leaves it
    // false is called again at once.
    using Handler = std::function<void(bool& done)>;

    void Arm(Handler handler) { handler_ = std::move(handler); }
    void Clear() { handler_ = nullptr; }
    // Test hook: whether a handler is in the slot.
    bool Armed() const { return static_cast<bool>(handler_); }

    // Calls the handler, if there is one, and returns the done flag.
    bool Run() {
        bool done = true;
        if (!handler_) return done;
        // A copy, since the handler may empty the slot while it runs.
        const Handler handler = handler_;
        handler(done);
        return done;
    }

  private:
    Handler handler_;
};
