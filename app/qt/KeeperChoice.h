// SPDX-License-Identifier: MIT
// Which keeper, if any, serves the copied line once the program has ended:
// what the program finds on its display, decided without one.
#pragma once

enum class EKeeper { None, X11, Wayland };

struct TClipboardAtExit {
    // The program owns the clipboard, with a text: nothing to keep otherwise.
    bool Copied = false;
    // The window is a native Wayland client (else an X11 one).
    bool WaylandPlatform = false;
    // WAYLAND_DISPLAY is set: an X11 window runs through XWayland.
    bool WaylandSession = false;
    // On X11: CLIPBOARD_MANAGER has an owner...
    bool ClipboardManager = false;
    // ...which is the compositor's own X window manager (the client that
    // owns WM_S0), a bridge of the Wayland selection that saves nothing.
    bool ManagerIsCompositors = false;
    // The Wayland compositor offers a data-control protocol, through which
    // the Wayland keeper sets the selection; one that does not keeps
    // selections itself or keeps none, and no keeper could help.
    bool DataControl = false;
};

// The data-control protocols' managers, by their interface names, in the
// order the Wayland keeper prefers them.
inline constexpr const char* DataControlManagers[] = {"zwlr_data_control_manager_v1",
                                                      "ext_data_control_manager_v1"};

// A clipboard manager takes the text from Qt as the application object
// ends; the compositor's X bridge is none. Through XWayland, only a keeper on
// the Wayland side serves Wayland clients as well as X ones: where the
// compositor offers data-control, it is the one, beside the bridge or with no
// manager at all (KWin's XWayland has none, and does not hand an X owner's
// text to Wayland clients once the program has gone).
inline EKeeper KeeperFor(const TClipboardAtExit& at) {
    if (!at.Copied) return EKeeper::None;
    if (at.WaylandPlatform) return at.DataControl ? EKeeper::Wayland : EKeeper::None;
    const bool bridge = at.WaylandSession && at.ManagerIsCompositors;
    if (at.ClipboardManager && !bridge) return EKeeper::None;
    if (at.WaylandSession && at.DataControl) return EKeeper::Wayland;
    return at.ClipboardManager ? EKeeper::None : EKeeper::X11;
}
