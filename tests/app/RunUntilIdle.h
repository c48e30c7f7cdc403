// SPDX-License-Identifier: MIT
// Runs the Qt event loop until it is about to wait for events.
#pragma once

#include <gtest/gtest.h>

#include <QAbstractEventDispatcher>
#include <QEventLoop>
#include <QTimer>

// The idle step runs only when the loop is about to wait, so a test runs the
// loop until the next such moment; the idle host, connected first, has done
// its step by then.
inline void RunUntilIdle() {
    QEventLoop loop;
    bool timedOut = false;
    QObject::connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock,
                     &loop, [&] { loop.quit(); });
    QTimer::singleShot(5000, &loop, [&] {
        timedOut = true;
        loop.quit();
    });
    loop.exec();
    ASSERT_FALSE(timedOut);
}
