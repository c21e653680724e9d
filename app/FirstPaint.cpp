#include "app/FirstPaint.h"

#include <QApplication>
#include <QEvent>
#include <QObject>
#include <QTimer>
#include <QWidget>

#include <cstdlib>
#include <fcntl.h>
#include <unistd.h>

namespace app {

namespace {

// Watches every widget, since the window itself may be covered by its
// children and get no paint event of its own.
class FirstPaintWatch : public QObject {
public:
    FirstPaintWatch(QWidget* window, int fd) : QObject(window), window_(window), fd_(fd) {}

protected:
    bool eventFilter(QObject* watched, QEvent* e) override {
        if (e->type() == QEvent::Paint && watched->isWidgetType() && static_cast<QWidget*>(watched)->window() == window_) {
            qApp->removeEventFilter(this);
            // Posted: it runs once this paint has been drawn and flushed.
            QTimer::singleShot(0, this, [this] {
                static const char line[] = "painted\n";
                ssize_t written = ::write(fd_, line, sizeof line - 1);
                (void)written;
                ::close(fd_);
                deleteLater();
            });
        }
        return false;
    }

private:
    QWidget* window_;
    int fd_;
};

}  // namespace

bool reportFirstPaint(QWidget* window) {
    const char* text = std::getenv("WEL_FIRST_PAINT_FD");
    if (!window || !text || !*text) return false;
    char* end = nullptr;
    const long fd = std::strtol(text, &end, 10);
    const bool number = *end == '\0';
    ::unsetenv("WEL_FIRST_PAINT_FD");  // programs started later do not report
    // Only a descriptor the caller opened for us; never the standard streams.
    if (!number || fd <= 2 || fd > 1024 || ::fcntl(int(fd), F_GETFD) < 0) return false;
    qApp->installEventFilter(new FirstPaintWatch(window, int(fd)));
    return true;
}

}  // namespace app
