// SPDX-License-Identifier: MIT
// The configuration byte read: one vendor request to a device, whose byte
// the program does not use.
#pragma once

#include <cstdint>

#include "devices/OSTREL.h"

// Reads one byte with vendor request 0xA2, value 7, index 0; the status, the
// byte and the length are all left unexamined.
void IssueConfigurationByteRead(const TOSTRELFunctions& library, std::int32_t deviceIndex);
