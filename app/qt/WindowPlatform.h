// SPDX-License-Identifier: MIT
// Why Qt could open no platform, in the program's own words: what is
// missing, and what to install or set. Decided from the start's facts alone,
// without a display.
#pragma once

#include <functional>
#include <string>

struct TPlatformStart {
    // -platform's or QT_QPA_PLATFORM's value; empty when neither is given.
    std::string Requested;
    std::string WaylandDisplay;  // WAYLAND_DISPLAY
    std::string X11Display;      // DISPLAY
    // Whether Qt's platform plugin of that name is installed.
    std::function<bool(const std::string&)> PluginInstalled;
};

// Qt tries the platform requested, else Wayland where WAYLAND_DISPLAY is set
// and then X11 where DISPLAY is set.
inline std::string WhyNoPlatform(const TPlatformStart& start) {
    const std::string requested = start.Requested.substr(0, start.Requested.find(':'));
    const bool wantsWayland =
        requested.empty() ? !start.WaylandDisplay.empty() : requested.rfind("wayland", 0) == 0;
    const std::string orXWayland =
        start.WaylandDisplay.empty()
            ? ""
            : " (or, where the compositor runs XWayland, set QT_QPA_PLATFORM=xcb)";
    if (wantsWayland && !start.PluginInstalled(requested.empty() ? "wayland" : requested)) {
        return "Qt's Wayland platform plugin is not installed: install the package qt6-wayland" +
               orXWayland;
    }
    if (!requested.empty() && !start.PluginInstalled(requested))
        return "Qt has no platform plugin \"" + requested + "\"";
    if (wantsWayland) {
        const std::string display =
            start.WaylandDisplay.empty() ? "wayland-0" : start.WaylandDisplay;
        return "cannot connect to the Wayland display \"" + display +
               "\": is the compositor running?" +
               (start.X11Display.empty()
                    ? ""
                    : " (X11's display \"" + start.X11Display + "\" could not be opened either)");
    }
    return "cannot connect to the X display \"" + start.X11Display + "\"";
}
