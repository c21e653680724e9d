// The start-up benchmark's limit: a process that shows an empty main window of
// the program's main window's size and reports its first paint the same way.
#include <QApplication>
#include <QMainWindow>

#include "app/FirstPaint.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QMainWindow window;
    window.setWindowState(Qt::WindowMaximized);
    window.resize(1280, 900);
    app::reportFirstPaint(&window);
    window.show();
    return app.exec();
}
