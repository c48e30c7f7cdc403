// SPDX-License-Identifier: MIT
// The main window's layout arithmetic: where each component goes for a given
// client size and scale factor s, the splitter's limits, and s itself.
//
// The design figures are pixels for text 13 pixels high; every figure is
// multiplied by s, and at s = 1 they are exactly the design's.
#pragma once

#include <initializer_list>

struct TSize {
    int Width = 0;
    int Height = 0;
    bool operator==(const TSize&) const = default;
};

struct TBounds {
    int Left = 0;
    int Top = 0;
    int Width = 0;
    int Height = 0;
    bool operator==(const TBounds&) const = default;
};

struct TMainFormLayout {
    // In the window's client area.
    TBounds MainPanel;
    TBounds Splitter2;  // the bar between MainPanel and LogList, dragged to resize LogList
    TBounds LogList;
    // In MainPanel.
    TBounds Panel5;  // inside MainPanel's border, without one: holds the list and the buttons
    // In Panel5.
    TBounds UnloadedList;  // the device list, one device line a row
    TBounds ReloadButton;
    TBounds CopySNToClipboard;  // "Copy to clipboard": the selected row's whole line
};

// A design figure at scale s, to the nearest pixel.
int Scaled(int figure, double s);

// The client area's size when the window opens.
TSize DesignClientSize(double s);
int DesignLogListHeight(double s);
// The raised border of MainPanel.
int PanelBorder(double s);

// Docked from the bottom: LogList at its own height, the splitter above it,
// MainPanel in the rest. Nothing gets a negative size.
TMainFormLayout LayoutMainForm(TSize client, int logListHeight, double s);

// The height of LogList for a splitter drag that asks for `requested`: LogList
// and MainPanel both keep at least 30 pixels times s; LogList's limit wins
// when the window is too low for both.
int SplitterLogListHeight(int requested, int clientHeight, double s);

// A row is never shorter than the font's line height.
int RowHeight(int lineHeight, double s);

// The smallest s of at least 1 and at least textHeight / 13 at which a
// button of the design's size, times s, holds every one of `buttonsNeeded`,
// each the size a button caption needs with the style's margins.
double ScaleFactor(int textHeight, std::initializer_list<TSize> buttonsNeeded);

// Top left of a window centred on a screen, neither coordinate below 0.
TSize CentredPosition(TSize screen, TSize window);
