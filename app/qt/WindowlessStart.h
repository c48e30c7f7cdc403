// SPDX-License-Identifier: MIT
// A start where Qt can open no window, with the program's own message and
// exit status 1 in place of Qt's abort: no display given, or a platform
// plugin that cannot be opened.
#pragma once

// Ends the program when neither a display nor a platform is given: the
// environment has no DISPLAY, WAYLAND_DISPLAY or QT_QPA_PLATFORM, and the
// command line no -platform.
void ExitUnlessADisplayIsGiven(int argc, char* argv[]);

// While it lives, Qt's fatal message, which a platform plugin that cannot be
// opened gives, ends the program with exit status 1 and a message of the
// program's own that names what is missing (WhyNoPlatform) in place of Qt's.
class PlatformFailureExits {
  public:
    PlatformFailureExits(int argc, char* argv[]);
    ~PlatformFailureExits();
    PlatformFailureExits(const PlatformFailureExits&) = delete;
    PlatformFailureExits& operator=(const PlatformFailureExits&) = delete;
};
