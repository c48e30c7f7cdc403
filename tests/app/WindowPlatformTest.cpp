// SPDX-License-Identifier: MIT
// Why Qt could open no platform, in the program's words.
#include <gtest/gtest.h>

#include "app/qt/WindowPlatform.h"

namespace {

// Checks the text that explains why no window platform could be opened, from a table of requested
// platforms, display names and installed plugins. Each row is turned into a start description and
// its explanation compared with the expected words.
TEST(WindowPlatformTest, NamesWhatIsMissingAndWhatToDo) {
    struct Case {
        const char* requested;
        const char* waylandDisplay;
        const char* x11Display;
        bool waylandInstalled;
        // Empty stands for the advice to install the Wayland plugin, which is put together in the
        // loop.
        const char* message;
    };
    const std::string install =
        "Qt's Wayland platform plugin is not installed: install the "
        "package qt6-wayland";
    const std::string orXcb = " (or, where the compositor runs XWayland, set QT_QPA_PLATFORM=xcb)";
    const Case cases[] = {
        {"", "wayland-1", "", false, ""},
        {"", "wayland-1", ":0", false, ""},
        {"wayland", "", ":0", false, ""},
        {"wayland-egl", "wayland-1", "", false, ""},
        {"", "wayland-1", "", true,
         "cannot connect to the Wayland display \"wayland-1\": is the compositor running?"},
        {"", "wayland-1", ":0", true,
         "cannot connect to the Wayland display \"wayland-1\": is the compositor running? (X11's "
         "display \":0\" could not be opened either)"},
        {"wayland", "", "", true,
         "cannot connect to the Wayland display \"wayland-0\": is the compositor running?"},
        {"", "", ":5", true, "cannot connect to the X display \":5\""},
        {"xcb", "wayland-1", ":5", false, "cannot connect to the X display \":5\""},
        {"vnc:size=800x600", "", "", true, "Qt has no platform plugin \"vnc\""},
    };
    for (const Case& c : cases) {
        // Stands in for the plugin lookup: names beginning with "wayland", such as "wayland-egl",
        // follow the row's flag, xcb is present and others, such as "vnc", are not.
        const TPlatformStart start{
            c.requested, c.waylandDisplay, c.x11Display, [&](const std::string& name) {
                return name.rfind("wayland", 0) == 0 ? c.waylandInstalled : name == "xcb";
            }};
        std::string expected = c.message;
        // The xcb hint is expected only when a Wayland display is named, so "wayland" with just
        // ":0" gets the plain advice.
        if (expected.empty()) expected = install + (*c.waylandDisplay != '\0' ? orXcb : "");
        EXPECT_EQ(WhyNoPlatform(start), expected)
            << c.requested << " / " << c.waylandDisplay << " / " << c.x11Display;
    }
}

}  // namespace
