// SPDX-License-Identifier: MIT
// The application title from the program's file name.
#include <gtest/gtest.h>

#include "app/core/ApplicationTitle.h"

namespace {

// Expects the folder dropped, the name cut at its first full stop and the letters after the first
// character lowered: TARNWICK.V2.bin gives Tarnwick, tarnWick gives tarnwick and .hidden gives an
// empty title.
TEST(ApplicationTitleTest, FileNameCutAtTheFirstFullStopAndLowered) {
    struct Case {
        const char* path;
        const char* title;
    };
    for (const Case& c :
         {Case{"/usr/local/bin/Tarnwick", "Tarnwick"}, Case{"/opt/TARNWICK.V2.bin", "Tarnwick"},
          Case{"/a.b/tarnWick", "tarnwick"}, Case{"Tarnwick", "Tarnwick"}, Case{"/x/.hidden", ""},
          Case{"/x/\xC4PFEL", "\xC4pfel"}}) {
        EXPECT_EQ(ApplicationTitle(c.path), c.title) << c.path;
    }
}

}  // namespace
