// SPDX-License-Identifier: MIT
// The program's icon, drawn as an XPM image: a USB device with a serial-number label.
#include "app/qt/TarnwickIcon.h"

#include <QPixmap>

#include "app/qt/TarnwickIcon.xpm"

QIcon TarnwickIcon() { return QIcon(QPixmap(TarnwickIconXpm)); }
