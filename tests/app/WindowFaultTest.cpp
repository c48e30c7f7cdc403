// SPDX-License-Identifier: MIT
// The Qt window closed while its configuration byte read is still pending: the
// idle hook goes with the window, so no later idle step reaches it.
#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "app/qt/QtIdleHost.h"
#include "app/qt/QtMainForm.h"
#include "tests/Fixtures.h"
#include "tests/TempFolder.h"
#include "tests/TestEnvironment.h"
#include "tests/app/FakeControls.h"
#include "tests/app/RunUntilIdle.h"

namespace {

TEST(WindowFault, ClosedWithTheReadPendingNoIdleStepReachesIt) {
    TempFolder folder;
    const std::filesystem::path log = folder.Path() / "calls.log";
    SetEnvironment("OSTREL_SIM_DEVICES", folder.Write("devices", "").string());
    SetEnvironment("OSTREL_SIM_LOG", log.string());
    UnsetEnvironment("OSTREL_SIM_DELAY_MS");
    RecordingErrorBox errorBox;
    TApplication application("Tarnwick", errorBox);
    QtIdleHost idleHost(application);
    TMainUnit unit(OSTRELLibrary(BinFolder), folder.Path());
    {
        QtMainForm window(application, unit);
        window.ShowCentred();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        RunUntilIdle();
        ASSERT_TRUE(application.OnIdle().Armed());

        // A device is found and selected, and the window closes before the loop
        // next goes idle, so the read is due when the window goes.
        folder.Write("devices", "4 8613 1\n");
        QPushButton* redetect = window.findChild<QPushButton*>("ReloadButton");
        ASSERT_NE(redetect, nullptr);
        redetect->click();
        window.close();
    }
    RunUntilIdle();
    RunUntilIdle();
    EXPECT_FALSE(application.OnIdle().Armed());
    EXPECT_EQ(TempFolder::Read(log).find("GenericVendorRead"), std::string::npos)
        << TempFolder::Read(log);
    EXPECT_TRUE(errorBox.Shown.empty());
}

}  // namespace
