// SPDX-License-Identifier: MIT
// The main window's layout arithmetic, its splitter limits and its scale factor.
#include "app/core/MainFormLayout.h"

#include <gtest/gtest.h>

namespace {

// Pins the base figures that the cases below build on. At s=2 each one is exactly double, so the
// log list's 33 becomes 66.
TEST(LayoutTest, DesignSizeAtScaleOneAndTwo) {
    EXPECT_EQ(DesignClientSize(1), (TSize{525, 150}));
    EXPECT_EQ(DesignLogListHeight(1), 33);
    EXPECT_EQ(DesignClientSize(2), (TSize{1050, 300}));
    EXPECT_EQ(DesignLogListHeight(2), 66);
}

// Growth goes to the main panel: 200 - 33 - 3 leaves it 164, while LogList keeps the height passed
// in. Within Panel5 the list stays 98 narrower than the panel (623 - 98 = 525), ReloadButton moves
// right by the added width and gets taller by the added height (25 + 50 = 75), and
// CopySNToClipboard keeps its place. UnloadedList starts at 0, 0 although Panel5 starts at 1, 1,
// because its bounds are relative to the panel.
TEST(LayoutTest, ComponentsAtTheDesignSizeAndAfterGrowing) {
    struct Case {
        const char* name;
        TSize client;
        int logList;
        double s;
        TMainFormLayout expected;
    };
    for (const Case& c : {
             // The stored figures.
             Case{"design",
                  {525, 150},
                  33,
                  1,
                  {{0, 0, 525, 114},
                   {0, 114, 525, 3},
                   {0, 117, 525, 33},
                   {1, 1, 523, 112},
                   {0, 0, 425, 112},
                   {424, 8, 97, 25},
                   {424, 40, 97, 25}}},
             // 100 wider and 50 taller: Panel5 623 x 162.
             Case{"grown",
                  {625, 200},
                  33,
                  1,
                  {{0, 0, 625, 164},
                   {0, 164, 625, 3},
                   {0, 167, 625, 33},
                   {1, 1, 623, 162},
                   {0, 0, 525, 162},
                   {524, 8, 97, 75},
                   {424, 40, 97, 25}}},
             Case{"design at s=2",
                  {1050, 300},
                  66,
                  2,
                  {{0, 0, 1050, 228},
                   {0, 228, 1050, 6},
                   {0, 234, 1050, 66},
                   {2, 2, 1046, 224},
                   {0, 0, 850, 224},
                   {848, 16, 194, 50},
                   {848, 80, 194, 50}}},
             Case{"grown at s=2",
                  {1250, 400},
                  66,
                  2,
                  {{0, 0, 1250, 328},
                   {0, 328, 1250, 6},
                   {0, 334, 1250, 66},
                   {2, 2, 1246, 324},
                   {0, 0, 1050, 324},
                   {1048, 16, 194, 150},
                   {848, 80, 194, 50}}},
         }) {
        SCOPED_TRACE(c.name);
        const TMainFormLayout layout = LayoutMainForm(c.client, c.logList, c.s);
        EXPECT_EQ(layout.MainPanel, c.expected.MainPanel);
        EXPECT_EQ(layout.Splitter2, c.expected.Splitter2);
        EXPECT_EQ(layout.LogList, c.expected.LogList);
        EXPECT_EQ(layout.Panel5, c.expected.Panel5);
        EXPECT_EQ(layout.UnloadedList, c.expected.UnloadedList);
        EXPECT_EQ(layout.ReloadButton, c.expected.ReloadButton);
        EXPECT_EQ(layout.CopySNToClipboard, c.expected.CopySNToClipboard);
    }
}

// The panel still gets 40 - 33 - 3 = 4. The list's width would come to 58 - 98 = -40 and the
// button's height to 25 - 110 = -85, so both must stop at 0.
TEST(LayoutTest, ATinyWindowGivesNoNegativeSizes) {
    const TMainFormLayout layout = LayoutMainForm({60, 40}, 33, 1);
    EXPECT_EQ(layout.MainPanel, (TBounds{0, 0, 60, 4}));
    EXPECT_EQ(layout.Panel5, (TBounds{1, 1, 58, 2}));
    EXPECT_EQ(layout.UnloadedList.Width, 0);
    EXPECT_EQ(layout.ReloadButton.Height, 0);
}

// The lower limit is 30 * s and the upper is the client height less 33 * s, for the other side's
// 30 and the splitter's 3: 150 - 33 = 117, and 300 - 66 = 234 at s=2. At a height of 50 the upper
// limit is 17, below the lower one, and the lower one wins.
TEST(LayoutTest, SplitterKeepsThirtyPixelsTimesSOnEitherSide) {
    struct Case {
        int requested, clientHeight;
        double s;
        int expected;
    };
    for (const Case& c : {
             Case{33, 150, 1, 33},
             Case{200, 150, 1, 117},  // MainPanel keeps 30 above the 3-pixel splitter
             Case{5, 150, 1, 30}, Case{-50, 150, 1, 30}, Case{500, 300, 2, 234},
             Case{10, 300, 2, 60}, Case{50, 50, 1, 30},  // too low for both: LogList keeps its 30
         }) {
        EXPECT_EQ(SplitterLogListHeight(c.requested, c.clientHeight, c.s), c.expected)
            << c.requested << " in " << c.clientHeight << " at s=" << c.s;
    }
}

// The factor is the largest of 1, text height / 13, caption width / 97 and caption height / 25. A
// text height of 14 alone gives 14/13, but a caption 114 wide needs 114/97, which is more. A
// smaller font, such as 10, never takes it below 1.
TEST(LayoutTest, ScaleFactorFitsTextHeightAndBothCaptions) {
    struct Case {
        int textHeight;
        TSize reload, copy;
        double expected;
    };
    for (const Case& c : {
             Case{13, {80, 23}, {90, 23}, 1.0},
             Case{10, {80, 23}, {90, 23}, 1.0},
             Case{14, {80, 23}, {90, 23}, 14.0 / 13},
             Case{14, {80, 23}, {114, 23}, 114.0 / 97},
             Case{14, {120, 23}, {114, 23}, 120.0 / 97},
             Case{13, {80, 30}, {90, 23}, 30.0 / 25},
         }) {
        const double s = ScaleFactor(c.textHeight, {c.reload, c.copy});
        EXPECT_DOUBLE_EQ(s, c.expected) << c.textHeight << " " << c.copy.Width;
        // The scaled button must still hold the wider caption. Cutting off the fraction could lose
        // a pixel if 97 * (114.0 / 97) came out just under 114.
        EXPECT_GE(Scaled(97, s), std::max(c.reload.Width, c.copy.Width));
        EXPECT_GE(Scaled(25, s), std::max(c.reload.Height, c.copy.Height));
    }
}

TEST(LayoutTest, RowsAreNeverShorterThanTheLine) {
    EXPECT_EQ(RowHeight(13, 1), 13);
    EXPECT_EQ(RowHeight(10, 1), 13);
    EXPECT_EQ(RowHeight(17, 1.2), 17);
    EXPECT_EQ(RowHeight(14, 1.5), 20);
}

// Half pixels are dropped: (1024 - 541) / 2 = 241.5 gives 241, the same as for a width of 542. A
// window larger than the screen would start at a negative position, so it goes to 0. The TSize
// returned holds left and top here.
TEST(LayoutTest, CentredOnTheScreenNeverAboveOrLeftOfIt) {
    EXPECT_EQ(CentredPosition({1024, 768}, {541, 189}), (TSize{241, 289}));
    EXPECT_EQ(CentredPosition({1024, 768}, {542, 190}), (TSize{241, 289}));
    EXPECT_EQ(CentredPosition({400, 100}, {541, 189}), (TSize{0, 0}));
}

}  // namespace
