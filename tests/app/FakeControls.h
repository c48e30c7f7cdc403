// SPDX-License-Identifier: MIT
// Stand-ins for what a toolkit backend gives the window's logic: a list box,
// a clipboard that can refuse, an error box that records instead of blocking,
// and a pointer that counts how often it showed busy.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "app/core/BusyCursor.h"
#include "app/core/Clipboard.h"
#include "app/core/ErrorBox.h"
#include "app/core/ListBox.h"

// A control that records what it was told to show.
class FakeListBox : public TListBox {
  public:
    std::vector<std::string> Rows;
    int Selected = -1;

    int ItemIndex() const override { return Selected; }

  protected:
    void ShowRow(const std::string& text) override { Rows.push_back(text); }
    void ClearRows() override {
        Rows.clear();
        Selected = -1;
    }
    void ShowSelection(int row) override { Selected = row; }
};

class FakeClipboard : public Clipboard {
  public:
    std::string Text = "held before";
    bool Refuses = false;

    void SetAsText(const std::string& text) override {
        if (Refuses) throw EClipboardError();
        Text = text;
    }
};

struct ShownError {
    std::string Caption;
    std::string Message;
    bool operator==(const ShownError&) const = default;
};

class RecordingErrorBox : public ErrorBox {
  public:
    std::vector<ShownError> Shown;
    // Runs while the box is "open", as the user's events would.
    std::function<void()> WhileOpen;

    void ShowError(const std::string& caption, const std::string& message) override {
        Shown.push_back({caption, message});
        if (WhileOpen) WhileOpen();
    }
};

class CountingBusyCursor : public BusyCursor {
  public:
    int Depth = 0;
    int Shown = 0;

    void Begin() override {
        ++Depth;
        ++Shown;
    }
    void End() override { --Depth; }
};
