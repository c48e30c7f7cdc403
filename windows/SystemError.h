// SPDX-License-Identifier: MIT
// The system's own text for a Windows error code.
#pragma once

#include <windows.h>

#include <string>

// FormatMessage's text for `code`, without its line break; empty where the
// system has none.
std::wstring SystemErrorText(DWORD code);
