// SPDX-License-Identifier: MIT
// The idle step on Qt's event dispatcher.
#include "app/qt/QtIdleHost.h"

#include <QAbstractEventDispatcher>

QtIdleHost::QtIdleHost(TApplication& application) : application_(application) {
    connect(QAbstractEventDispatcher::instance(), &QAbstractEventDispatcher::aboutToBlock, this,
            &QtIdleHost::AboutToBlock, Qt::DirectConnection);
}

void QtIdleHost::AboutToBlock() {
    // A handler that leaves the done flag false runs again at once: the
    // wake-up keeps the loop from waiting, and it comes back here.
    if (!application_.DoIdle()) QAbstractEventDispatcher::instance()->wakeUp();
}
