// SPDX-License-Identifier: MIT
// Layout arithmetic of the main window.
#include "app/core/MainFormLayout.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr TSize DesignClient{525, 150};
constexpr int DesignLogList = 33;
constexpr int DesignSplitter = 3;
constexpr int DesignPanelBorder = 1;
constexpr int SplitterMinSize = 30;
constexpr int DesignRowHeight = 13;
constexpr int DesignTextHeight = 13;
constexpr TSize DesignButton{97, 25};

// Panel5 keeps these distances to its right and bottom edges.
constexpr int ListRightGap = 98;
// Runs from the panel's right edge to the button's left edge, so at s = 1 a button 97 wide ends 2
// pixels short of the panel.
constexpr int ReloadRightGap = 99;
// Taken off the panel's height to give the button's height, not its bottom edge: 112 - 87 = 25.
constexpr int ReloadBottomGap = 87;

constexpr int ReloadTop = 8;
constexpr int CopyLeft = 424;
constexpr int CopyTop = 40;

int NotNegative(int value) { return std::max(value, 0); }

}  // namespace

// Halves round away from zero: 33 at s = 1.5 is 49.5 and gives 50. Figures are rounded one by one,
// so two borders of 1 take 4 pixels there, not 3.
int Scaled(int figure, double s) { return static_cast<int>(std::lround(figure * s)); }

TSize DesignClientSize(double s) {
    return {Scaled(DesignClient.Width, s), Scaled(DesignClient.Height, s)};
}

int DesignLogListHeight(double s) { return Scaled(DesignLogList, s); }

int PanelBorder(double s) { return Scaled(DesignPanelBorder, s); }

TMainFormLayout LayoutMainForm(TSize client, int logListHeight, double s) {
    const int splitter = Scaled(DesignSplitter, s);
    const int border = PanelBorder(s);
    TMainFormLayout layout;
    // For the 525 by 150 client at s = 1, LogList starts at 117 and the splitter at 114, which
    // leaves Panel5 523 by 112 inside the border.
    layout.LogList = {0, client.Height - logListHeight, client.Width, logListHeight};
    layout.Splitter2 = {0, layout.LogList.Top - splitter, client.Width, splitter};
    layout.MainPanel = {0, 0, client.Width, NotNegative(layout.Splitter2.Top)};

    const int w = NotNegative(client.Width - 2 * border);
    const int h = NotNegative(layout.MainPanel.Height - 2 * border);
    layout.Panel5 = {border, border, w, h};
    layout.UnloadedList = {0, 0, NotNegative(w - Scaled(ListRightGap, s)), h};
    // The left edge follows the panel's width and the height follows the panel's height, while top
    // and width stay fixed.
    layout.ReloadButton = {w - Scaled(ReloadRightGap, s), Scaled(ReloadTop, s),
                           Scaled(DesignButton.Width, s),
                           NotNegative(h - Scaled(ReloadBottomGap, s))};
    // Anchored left and top only: it stays where the design puts it.
    layout.CopySNToClipboard = {Scaled(CopyLeft, s), Scaled(CopyTop, s),
                                Scaled(DesignButton.Width, s), Scaled(DesignButton.Height, s)};
    return layout;
}

int SplitterLogListHeight(int requested, int clientHeight, double s) {
    // The outer max makes LogList's limit win. At s = 1 a client 150 high caps a request at 117;
    // one 50 high gives most = 17, below least, and the result is 30.
    const int least = Scaled(SplitterMinSize, s);
    const int most = clientHeight - Scaled(DesignSplitter, s) - least;
    return std::max(least, std::min(requested, most));
}

int RowHeight(int lineHeight, double s) { return std::max(Scaled(DesignRowHeight, s), lineHeight); }

double ScaleFactor(int textHeight, std::initializer_list<TSize> buttonsNeeded) {
    double s = std::max(1.0, static_cast<double>(textHeight) / DesignTextHeight);
    for (const TSize& needed : buttonsNeeded) {
        // The largest ratio wins: a caption needing 120 pixels gives 120 / 97, about 1.24, and
        // Scaled then brings the button back to 120.
        s = std::max({s, static_cast<double>(needed.Width) / DesignButton.Width,
                      static_cast<double>(needed.Height) / DesignButton.Height});
    }
    return s;
}

TSize CentredPosition(TSize screen, TSize window) {
    return {NotNegative((screen.Width - window.Width) / 2),
            NotNegative((screen.Height - window.Height) / 2)};
}
