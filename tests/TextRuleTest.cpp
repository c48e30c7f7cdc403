// SPDX-License-Identifier: MIT
// The text rule shared by the window and tarnwick-list: the error box's full
// stop, UTF-8 or Windows-1252, and UTF-8 encoding.
#include <gtest/gtest.h>

#include "text/DisplayText.h"
#include "text/ErrorBoxMessage.h"
#include "text/Utf8.h"

namespace {

TEST(ErrorBoxMessageTest, FullStopOnlyAfterCharactersAboveTheFullStop) {
    struct Case {
        const char* message;
        const char* shown;
    };
    for (const Case& c : {Case{"Cannot open clipboard", "Cannot open clipboard."},
                          Case{"List index out of bounds (-1)", "List index out of bounds (-1)"},
                          Case{"Code 42", "Code 42."}, Case{"Done.", "Done."}, Case{"a-", "a-"},
                          Case{"a/", "a/."}, Case{"caf\xC3\xA9", "caf\xC3\xA9."}, Case{"", ""}}) {
        EXPECT_EQ(ErrorBoxMessage(c.message), c.shown) << c.message;
    }
}

TEST(DisplayTextTest, ValidUtf8StaysAndAnythingElseIsWindows1252) {
    struct Case {
        std::string bytes;
        std::string utf8;
    };
    for (const Case& c : {
             Case{"Relay Card (Device #0)", "Relay Card (Device #0)"},
             // Windows-1252: 0x80 to 0x9F are its own characters, not controls.
             Case{"Gr\xFC\xDF\x65 \x80 \x84\x93\x94 \x9F", "Grüße € „“” Ÿ"},
             Case{"\x81\x8D\x8F\x90\x9D", "\u0081\u008D\u008F\u0090\u009D"},
             Case{"\x8A\x8C\x8E\x9A\x9C\x9E\x99", "ŠŒŽšœž™"},
             // UTF-8 whose continuation bytes lie in 0x80 to 0x9F.
             Case{"\xE2\x82\xAC \xE2\x80\xA6 \xC5\x93 \xC5\x92", "€ … œ Œ"},
             // One stray byte makes the whole text Windows-1252.
             Case{"\xC5\x93 \xE9", "Å“ é"},
             Case{"\xC0\xAF", "À¯"},            // overlong
             Case{"\xED\xA0\x80", "í\u00A0€"},  // surrogate
             Case{"\xE2\x82", "â‚"},            // cut short
             Case{"\xF0\x9F\x94\x8C", "\xF0\x9F\x94\x8C"},
         }) {
        EXPECT_EQ(DisplayText(c.bytes), c.utf8) << c.bytes;
    }
}

TEST(Utf8Test, EachCodeInAsManyBytesAsItNeedsAndValidAfter) {
    struct Case {
        char32_t code;
        std::string bytes;
    };
    for (const Case& c :
         {Case{0x41, "A"}, Case{0x7F, "\x7F"}, Case{0x80, "\xC2\x80"}, Case{0x7FF, "\xDF\xBF"},
          Case{0x800, "\xE0\xA0\x80"}, Case{0x20AC, "\xE2\x82\xAC"}, Case{0xFFFD, "\xEF\xBF\xBD"},
          Case{0xFFFF, "\xEF\xBF\xBF"}, Case{0x10000, "\xF0\x90\x80\x80"},
          Case{0x1F50C, "\xF0\x9F\x94\x8C"}, Case{0x10FFFF, "\xF4\x8F\xBF\xBF"}}) {
        std::string out = "x";
        AppendUtf8(out, c.code);
        EXPECT_EQ(out, "x" + c.bytes) << std::hex << static_cast<std::uint32_t>(c.code);
        EXPECT_TRUE(IsValidUtf8(out)) << std::hex << static_cast<std::uint32_t>(c.code);
    }
}

}  // namespace
