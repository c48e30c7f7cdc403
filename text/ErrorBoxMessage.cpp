// SPDX-License-Identifier: MIT
// The error box's full stop.
#include "text/ErrorBoxMessage.h"

std::string ErrorBoxMessage(const std::string& message) {
    if (!message.empty() && static_cast<unsigned char>(message.back()) > '.') return message + ".";
    return message;
}
