// SPDX-License-Identifier: MIT
// Which keeper serves the copied line once the program has ended.
#include <gtest/gtest.h>

#include "app/qt/KeeperChoice.h"

namespace {

TEST(KeeperChoiceTest, FromWhatTheProgramFindsOnItsDisplay) {
    struct Case {
        const char* name;
        TClipboardAtExit at;
        EKeeper keeper;
    };
    // Copied, Wayland platform, Wayland session, clipboard manager, the
    // compositor's, data-control offered
    const Case cases[] = {
        {"nothing copied on X11", {false, false, false, false, false, true}, EKeeper::None},
        {"nothing copied on Wayland", {false, true, true, false, false, true}, EKeeper::None},
        {"bare X server", {true, false, false, false, false, false}, EKeeper::X11},
        {"X11 clipboard manager", {true, false, false, true, false, false}, EKeeper::None},
        {"native Wayland", {true, true, true, false, false, true}, EKeeper::Wayland},
        // Mutter and Weston keep a selection themselves.
        {"native Wayland without data-control",
         {true, true, true, false, false, false},
         EKeeper::None},
        {"XWayland beside the compositor's bridge",
         {true, false, true, true, true, true},
         EKeeper::Wayland},
        {"XWayland beside a bridge without data-control",
         {true, false, true, true, true, false},
         EKeeper::None},
        {"XWayland beside a clipboard manager",
         {true, false, true, true, false, true},
         EKeeper::None},
        // KWin's XWayland.
        {"XWayland with no manager", {true, false, true, false, false, true}, EKeeper::Wayland},
        {"XWayland with no manager and no data-control",
         {true, false, true, false, false, false},
         EKeeper::X11},
        // Without a Wayland session the window manager is only a window manager.
        {"X11 window manager that keeps the clipboard",
         {true, false, false, true, true, true},
         EKeeper::None},
    };
    for (const Case& c : cases) EXPECT_EQ(KeeperFor(c.at), c.keeper) << c.name;
}

}  // namespace
