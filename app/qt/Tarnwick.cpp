// SPDX-License-Identifier: MIT
// Program entry: sets up the application object, creates the main window,
// runs the event loop until the window closes, leaves the clipboard's text to
// outlive the program, and releases the arrays. Where Qt can open no window it
// says why and ends with exit status 1.
#include <QApplication>
#include <QFileInfo>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <stdexcept>

#include "app/core/Application.h"
#include "app/core/ApplicationTitle.h"
#include "app/core/MainUnit.h"
#include "app/qt/ClipboardAfterExit.h"
#include "app/qt/QtErrorBox.h"
#include "app/qt/QtIdleHost.h"
#include "app/qt/QtMainForm.h"
#include "app/qt/TarnwickIcon.h"
#include "app/qt/WindowlessStart.h"

namespace {

// The window from its start to its end, then the copied line left to outlive
// it; the unit releases the catalogue, then the device table, as this returns.
void RunWindow() {
    // The running executable's folder, never the current directory.
    const std::filesystem::path programFolder =
        QCoreApplication::applicationDirPath().toStdString();
    TMainUnit unit(OSTRELLibrary(programFolder), programFolder);

    QtErrorBox errorBox;
    TApplication application(
        ApplicationTitle(QCoreApplication::applicationFilePath().toStdString()), errorBox);
    QtIdleHost idleHost(application);
    {
        QtMainForm mainForm(application, unit);
        errorBox.SetParent(&mainForm);
        mainForm.ShowCentred();
        QApplication::exec();
        errorBox.SetParent(nullptr);
    }
    // Operators copy, close, then paste: the copied line outlives the window.
    try {
        KeepClipboardAfterExit(programFolder);
    } catch (const std::runtime_error& error) {
        std::fprintf(stderr, "Tarnwick: %s\n", error.what());
    }
}

}  // namespace

int main(int argc, char* argv[]) {
    ExitUnlessADisplayIsGiven(argc, argv);
    std::optional<PlatformFailureExits> platformFailureExits(std::in_place, argc, argv);
    // Takes Qt's own options, such as -platform; the program has none.
    QApplication qtApplication(argc, argv);
    platformFailureExits.reset();
    QApplication::setWindowIcon(TarnwickIcon());
    // Lets the desktop match the window to its menu entry and icon.
    QGuiApplication::setDesktopFileName("org.tarnwick.tarnwick");

    RunWindow();
    // Qt 6.4's Wayland platform can hang as it closes its connection to the
    // compositor (its event thread and the main thread each wait for the
    // other). Nothing of the program is left to end by here: the process
    // ends without that teardown. On X11 the teardown stays, since it hands
    // the clipboard to a clipboard manager.
    if (QGuiApplication::platformName().startsWith(QLatin1String("wayland"))) {
        std::fflush(nullptr);
        std::_Exit(0);
    }
    return 0;
}
