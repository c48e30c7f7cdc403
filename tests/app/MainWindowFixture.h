// SPDX-License-Identifier: MIT
// The Qt main window on the stand-in library, for the window tests: a program
// folder with the devices file, the catalogue and the call log, the window
// started on it, and its widgets, rows and calls read back.
#pragma once

#include <gtest/gtest.h>

#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "app/qt/QtIdleHost.h"
#include "app/qt/QtListBox.h"
#include "app/qt/QtMainForm.h"
#include "catalogue/CatalogueLoader.h"
#include "tests/Fixtures.h"
#include "tests/TempFolder.h"
#include "tests/app/FakeControls.h"

using Lines = std::vector<std::string>;

// Gives the row expected for PID 8002 with serial 1F2A3B4C5D: the serial is padded to 16 digits
// and split into fours. It matches the default catalogue only, where 8002 is "Relay Card".
inline std::string Named(int index) {
    return "Relay Card (Device #" + std::to_string(index) + "/SN: 0000 001F 2A3B 4C5D)";
}

// The order of the members matters: folder comes before the paths built from it, and errorBox
// before the application constructed with it.
class MainWindowTest : public ::testing::Test {
  protected:
    TempFolder folder;
    std::filesystem::path devicesFile = folder.Path() / "devices";
    std::filesystem::path logFile = folder.Path() / "calls.log";
    // A test that needs another library or catalogue has to set it before Start, which reads both.
    std::filesystem::path libraryFolder = BinFolder;
    // The catalogue file in the program's folder.
    std::string catalogue = "[8002]\nNom=Relay Card\n";
    RecordingErrorBox errorBox;
    TApplication application{"Tarnwick", errorBox};
    QtIdleHost idleHost{application};
    std::unique_ptr<TMainUnit> unit;
    std::unique_ptr<QtMainForm> window;

    // Runs before the library is loaded. The 1 overwrites values left by an earlier test, and the
    // delay is unset so that none is inherited.
    void SetUp() override {
        setenv("OSTREL_SIM_DEVICES", devicesFile.c_str(), 1);
        setenv("OSTREL_SIM_LOG", logFile.c_str(), 1);
        unsetenv("OSTREL_SIM_DELAY_MS");
    }

    // The window is built on the unit, so it has to go first.
    void TearDown() override {
        window.reset();
        unit.reset();
    }

    // Both files have to exist before the unit and the window are built, because the first scan is
    // done by the time the window shows.
    void Start(const std::string& devices) {
        folder.Write("devices", devices);
        folder.Write(CatalogueFileName, catalogue);
        unit = std::make_unique<TMainUnit>(OSTRELLibrary(libraryFolder), folder.Path());
        window = std::make_unique<QtMainForm>(application, *unit);
        window->ShowCentred();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    }

    void Activate() {
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }

    // Uses EXPECT because ASSERT cannot be used in a function that returns a value; a missing
    // widget is reported and comes back as null.
    template <typename Widget = QWidget>
    Widget* Find(const char* name) const {
        Widget* widget = window->findChild<Widget*>(name);
        EXPECT_NE(widget, nullptr) << name;
        return widget;
    }
    QtListBox* List() const { return Find<QtListBox>("UnloadedList"); }
    QPushButton* Button(const char* name) const { return Find<QPushButton>(name); }

    Lines Rows() const {
        Lines rows;
        for (int row = 0; row < List()->Count(); ++row) rows.push_back(List()->Items(row));
        return rows;
    }

    Lines Log() const { return ReadLines(logFile); }
    // Counts over the whole log, so reads from before a redetection are included.
    long VendorReads() const {
        const Lines log = Log();
        return std::count_if(log.begin(), log.end(), [](const std::string& line) {
            return line.starts_with("GenericVendorRead");
        });
    }

    // visualItemRect is in viewport coordinates, so the click goes to the viewport and not to the
    // list itself.
    void ClickRow(int row) {
        QListWidget* list = List();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {},
                          list->visualItemRect(list->item(row)).center());
    }
};
