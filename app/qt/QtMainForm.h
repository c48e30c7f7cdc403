// SPDX-License-Identifier: MIT
// The main window on Qt: the components of the layout, their placement for
// the window's size and scale factor, the keys, and the handlers' wiring to
// the window's logic.
#pragma once

#include <QWidget>
#include <memory>

#include "app/core/Application.h"
#include "app/core/MainUnit.h"
#include "app/qt/QtClipboard.h"

class QAction;
class QFrame;
class QMenu;
class QPushButton;
class QtListBox;
class SplitterBar;

class QtMainForm : public QWidget {
  public:
    // Creates the components, then runs FormCreate; an error it raises has
    // been shown in the error box when this returns.
    QtMainForm(TApplication& application, TMainUnit& unit);
    ~QtMainForm() override;

    // Shows the window for the first time, centred on the primary screen.
    void ShowCentred();

    // Test hook: the scale factor s the window took from the font.
    double ScaleFactor() const { return s_; }

  protected:
    void resizeEvent(QResizeEvent* event) override;

  private:
    class Busy;

    void PlaceComponents();
    // Runs one of the logic's handlers through the application's guard, then
    // shows what it left in the list.
    void RunHandler(void (TMainForm::*handler)());
    void CreateListMenu();

    TApplication& application_;
    QFrame* mainPanel_;
    QWidget* panel5_;
    QtListBox* unloadedList_;
    QPushButton* reloadButton_;
    QPushButton* copyButton_;
    SplitterBar* splitter_;
    QtListBox* logList_;
    QMenu* listMenu_ = nullptr;
    QAction* copyLineItem_;
    QAction* copySerialNumberItem_;
    QtClipboard clipboard_;
    std::unique_ptr<Busy> busy_;
    std::unique_ptr<TMainForm> form_;
    double s_ = 1;
    int logListHeight_ = 0;
    int dragStartLogListHeight_ = 0;
};
