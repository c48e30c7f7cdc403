// The program's icon, drawn as an XPM image: a USB device with a serial-number label.
#include "TarnwickIcon.h"

#include <QPixmap>

#include "TarnwickIcon.xpm"

QIcon TarnwickIcon() { return QIcon(QPixmap(TarnwickIconXpm)); }
