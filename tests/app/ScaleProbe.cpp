// SPDX-License-Identifier: MIT
// Prints the scale factor and the client size that the main window takes on
// the current display, for the test that measures the real program's window.
#include <QApplication>
#include <cstdio>

#include "app/core/Application.h"
#include "app/qt/QtMainForm.h"
#include "tests/FakeOSTREL.h"
#include "tests/app/FakeControls.h"

int main(int argc, char* argv[]) {
    QApplication qtApplication(argc, argv);
    fake_ostrel::Reset();
    // Its own folder holds no catalogue.
    TMainUnit unit(OSTRELLibrary(fake_ostrel::Library()),
                   QCoreApplication::applicationDirPath().toStdString());
    RecordingErrorBox errorBox;
    TApplication application("probe", errorBox);
    const QtMainForm window(application, unit);
    std::printf("%.6f %d %d\n", window.ScaleFactor(), window.width(), window.height());
    return 0;
}
