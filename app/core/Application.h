// SPDX-License-Identifier: MIT
// The application object: its idle hook and its error box, captioned with the
// application title, and the guard that brings every error a handler raises
// to the error box.
#pragma once

#include <exception>
#include <string>

#include "app/core/ErrorBox.h"
#include "app/core/IdleHook.h"

class TApplication {
  public:
    TApplication(std::string title, ErrorBox& errorBox)
        : title_(std::move(title)), errorBox_(errorBox) {}

    // The idle hook, `OnIdle` of the application object.
    IdleHook& OnIdle() { return idleHook_; }

    // Runs an event handler; an error it raises goes to the error box and
    // goes no further. Returns false when the handler raised one.
    template <typename Handler>
    bool Dispatch(Handler&& handler) noexcept {
        try {
            handler();
            return true;
        } catch (const std::exception& error) {
            ShowException(error.what());
        } catch (...) {
            ShowException("Unknown error");
        }
        return false;
    }

    // The idle step, for the message loop to run each time it has emptied
    // its queue. Returns the done flag: false asks for another step at once.
    // Does nothing while the error box is open, whose modal loop also empties
    // its queue.
    bool DoIdle() noexcept;

    void ShowException(const std::string& message) noexcept;
    bool InErrorBox() const { return errorBoxDepth_ > 0; }

  private:
    std::string title_;
    ErrorBox& errorBox_;
    IdleHook idleHook_;
    int errorBoxDepth_ = 0;
};
