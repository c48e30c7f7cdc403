// An empty Qt window of the program's size and caption: the floor that the
// start-up benchmark measures the program against. With --button it also
// holds one captioned push button, the least a window needs to show text, so
// it pays for the toolkit's fonts and style as well. Not shipped.
#include <QApplication>
#include <QPushButton>
#include <QWidget>
#include <cstring>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle("OSTREL Read Device SerialNumbers");
    if (argc > 1 && std::strcmp(argv[1], "--button") == 0) {
        (new QPushButton("&Redetect", &window))->move(8, 8);
    }
    window.resize(525, 150);
    window.show();
    return QApplication::exec();
}
