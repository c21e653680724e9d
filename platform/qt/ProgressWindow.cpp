#include "platform/qt/ProgressWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>
#include <QWidget>
#include <QWindow>

namespace platform {

void showProgressWindow(QWidget* window, int timeoutMs) {
    if (!window) return;
    window->show();
    window->raise();
    const QEventLoop::ProcessEventsFlags onlyWindowSystem =
        QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers | QEventLoop::X11ExcludeTimers;
    QElapsedTimer waited;
    waited.start();
    for (;;) {
        QCoreApplication::processEvents(onlyWindowSystem);
        QWindow* handle = window->windowHandle();
        if (!handle || handle->isExposed() || waited.elapsed() >= timeoutMs) break;
        QThread::msleep(2);
    }
    window->repaint();
}

}  // namespace platform
