// The start-up benchmark's second reference: the program's main window alone,
// in a process linked like the program, built and shown with its blank and
// reporting its first paint, without any of the program's own start-up work
// (data folder, settings, crash leftovers, calibration, passive windows). What
// the program takes beyond it is that work; what it takes beyond the empty
// window is the window itself.
#include <QApplication>

#include "app/FirstPaint.h"
#include "app/GlownaUnit.h"
#include "render/Renderer.h"

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TFGlowna* window = new TFGlowna;
    render::vFunShowPlainSheet(window);
    app::reportFirstPaint(window);
    window->show();
    return app.exec();
}
