// SPDX-License-Identifier: MIT
// The full path of a loaded module.
#pragma once

#include <windows.h>

#include <string>

// The file of `module` (the program for nullptr), of any length.
std::wstring ModuleFileName(HMODULE module);
