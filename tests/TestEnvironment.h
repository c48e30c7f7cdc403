// SPDX-License-Identifier: MIT
// Sets and removes environment variables of the test process, on POSIX and on
// Windows, where the C runtime that the stand-in library shares reads them.
#pragma once

#include <cstdlib>
#include <string>

inline void SetEnvironment(const std::string& name, const std::string& value) {
#ifdef _WIN32
    ::_putenv_s(name.c_str(), value.c_str());
#else
    ::setenv(name.c_str(), value.c_str(), 1);
#endif
}

inline void UnsetEnvironment(const std::string& name) {
#ifdef _WIN32
    // An empty value removes the variable.
    ::_putenv_s(name.c_str(), "");
#else
    ::unsetenv(name.c_str());
#endif
}
