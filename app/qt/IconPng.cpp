// SPDX-License-Identifier: MIT
// Writes the program's own icon image, the one its window shows, as the PNG
// file that the desktop's icon theme and the install folder get.
#include <QImage>
#include <cstdio>

#include "app/qt/TarnwickIcon.xpm"

int main(int argc, char* argv[]) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    const QImage icon(TarnwickIconXpm);
    // It is installed as the theme's 32x32 size; any other size there is wrong.
    if (icon.width() != 32 || icon.height() != 32) {
        std::fprintf(stderr, "%s: the icon is %dx%d, not 32x32\n", argv[0], icon.width(),
                     icon.height());
        return 1;
    }
    if (!icon.save(QString::fromLocal8Bit(argv[1]), "PNG")) {
        std::fprintf(stderr, "%s: cannot write %s\n", argv[0], argv[1]);
        return 1;
    }
    return 0;
}
