// SPDX-License-Identifier: MIT
// The program's icon, drawn as an XPM image: a USB device with a serial-number label.
#include "app/qt/TarnwickIcon.h"

#include <QCoreApplication>
#include <QPixmap>

#include "app/qt/TarnwickIcon.xpm"

QIcon TarnwickIcon() {
    // Decoded once for the application and the window, which share it; the
    // copy kept here goes with the application object, before Qt's own end.
    static QIcon icon;
    if (icon.isNull()) {
        icon = QIcon(QPixmap(TarnwickIconXpm));
        qAddPostRoutine([] { icon = QIcon(); });
    }
    return icon;
}
