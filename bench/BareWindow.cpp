// An empty Qt window of the program's size and caption: the floor that the
// start-up benchmark measures the program against. Not shipped.
#include <QApplication>
#include <QWidget>

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QWidget window;
    window.setWindowTitle("OSTREL Read Device SerialNumbers");
    window.resize(525, 150);
    window.show();
    return QApplication::exec();
}
