// SPDX-License-Identifier: MIT
// The clipboard's text after the program has ended, on X11 and Wayland.
#pragma once

#include <filesystem>

// Call once the window has closed, while the application object still runs.
// When this program owns the clipboard, starts the keeper that KeeperFor
// chooses from the program's folder (tarnwick-clipboard-keeper on X11,
// tarnwick-wayland-keeper on Wayland and through XWayland beside the
// compositor's own X bridge) to serve the text after the program has gone,
// and returns once the keeper serves it. With a clipboard manager on X11, Qt
// hands the text to it as the application object ends. Does nothing when
// nothing was copied, or when another client has taken the clipboard since
// the copy, or when the Wayland keeper would be the one and the compositor
// offers no data-control protocol for it. Raises std::runtime_error when the
// keeper cannot be started or does not take over.
void KeepClipboardAfterExit(const std::filesystem::path& programFolder);
