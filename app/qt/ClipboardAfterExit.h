// SPDX-License-Identifier: MIT
// The clipboard's text after the program has ended, on X11.
#pragma once

#include <filesystem>

// Call once the window has closed, while the application object still runs.
// When this program owns the CLIPBOARD selection and no clipboard manager
// runs, starts the keeper (tarnwick-clipboard-keeper) to serve the text after
// the program has gone, and returns once the keeper owns the selection. With
// a clipboard manager, Qt hands the text to it as the application object
// ends. Does nothing off X11, when nothing was copied, or when another client
// has taken the clipboard since the copy. Raises std::runtime_error when the
// keeper cannot be started or does not take over.
void KeepClipboardAfterExit(const std::filesystem::path& keeper);
