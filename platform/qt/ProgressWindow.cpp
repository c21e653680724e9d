#include "platform/qt/ProgressWindow.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QThread>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace platform {

namespace {

// Lets the window system's events in (the window's exposure), and nothing
// else: no user input, timer or socket notifier runs any code.
bool pumpExposure(QWidget* window) {
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::ExcludeSocketNotifiers |
                                    QEventLoop::X11ExcludeTimers);
    QWindow* handle = window->windowHandle();
    return !handle || handle->isExposed();
}

}  // namespace

void showProgressWindow(QWidget* window, int timeoutMs) {
    if (!window) return;
    window->show();
    window->raise();
    QElapsedTimer waited;
    waited.start();
    while (!pumpExposure(window) && waited.elapsed() < timeoutMs) QThread::msleep(2);
    window->repaint();
}

namespace {

// The pace of each progress window (GUI thread only; a handful of entries).
struct Pace {
    QWidget* window;
    QPointer<QWidget> alive;  // empty once the window is gone
    int scopes = 0;      // open ProgressWindowScopes
    qint64 showAt = 0;   // when a window held by a scope is shown
    qint64 drawAt = 0;   // when the window is drawn next
    WindowProgress* pending = nullptr;  // holds values the controls have not taken
};
std::vector<Pace> paces;

std::function<qint64()> givenClock;

qint64 now() {
    if (givenClock) return givenClock();
    static QElapsedTimer clock = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return clock.elapsed();
}

Pace& paceOf(QWidget* window) {
    // A window made later at a gone one's address starts with a pace of its own.
    paces.erase(std::remove_if(paces.begin(), paces.end(), [](const Pace& p) { return !p.alive; }), paces.end());
    for (Pace& p : paces)
        if (p.window == window) return p;
    paces.push_back(Pace{window, window});
    return paces.back();
}

}  // namespace

void setProgressClock(std::function<qint64()> clock) { givenClock = std::move(clock); }

ProgressWindowScope::ProgressWindowScope(QWidget* window, int showAfterMs) : window_(window) {
    if (!window_) return;
    Pace& p = paceOf(window_);
    if (p.scopes++ == 0) {
        p.showAt = now() + showAfterMs;
        p.drawAt = 0;
    }
}

ProgressWindowScope::~ProgressWindowScope() {
    if (!window_) return;
    Pace& p = paceOf(window_);
    if (--p.scopes > 0) return;
    // The controls end with the last values, as if they had followed every change.
    if (p.pending) p.pending->push();
    // Forgotten with the scope: a later window may be made at the same address.
    paces.erase(std::find_if(paces.begin(), paces.end(), [this](const Pace& x) { return x.window == window_; }));
    if (window_->isVisible()) window_->close();
}

WindowProgress::~WindowProgress() {
    for (Pace& p : paces)
        if (p.pending == this) p.pending = nullptr;
}

WindowProgress::WindowProgress(QWidget* window, QProgressBar* bar, QLabel* label)
    : window_(window), bar_(bar), label_(label) {
    min_ = bar_->minimum();
    max_ = bar_->maximum();
    position_ = bar_->value();
    if (label_) text_ = label_->text();
}

void WindowProgress::setRange(int min, int max) {
    min_ = min;
    max_ = max;
    position_ = min;
    changed();
}

void WindowProgress::setPosition(int position) {
    position_ = position;
    changed();
}

void WindowProgress::setLabelText(const QString& text) {
    text_ = text;
    changed();
}

void WindowProgress::push() {
    for (Pace& p : paces)
        if (p.pending == this) p.pending = nullptr;
    if (bar_->minimum() != min_ || bar_->maximum() != max_) bar_->setRange(min_, max_);
    bar_->setValue(position_);
    if (label_ && label_->text() != text_) label_->setText(text_);
}

void WindowProgress::changed() {
    Pace& pace = paceOf(window_);
    const qint64 t = now();
    if (!window_->isVisible()) {
        // Not shown: the controls follow (a hidden control draws nothing).
        if (pace.scopes == 0) {
            push();
            return;
        }
        // Held by work that may not last: the values wait for the window or
        // for the end of the work.
        if (t < pace.showAt) {
            pace.pending = this;
            return;
        }
        // The work has lasted: the window comes up. The work goes on while
        // the window system exposes it; it is drawn from then on.
        window_->show();
        window_->raise();
        pace.drawAt = 0;
    }
    if (t < pace.drawAt) return;
    // A window not exposed yet would draw nothing.
    QWindow* handle = window_->windowHandle();
    if (handle && !handle->isExposed() && !pumpExposure(window_)) {
        pace.drawAt = t + kProgressDrawEveryMs;
        return;
    }
    // The controls take the values without drawing themselves one by one;
    // the window is then drawn once, at once. Where drawing is slow (a remote
    // display), it is drawn less often: never more than a twentieth of the time.
    const qint64 drawing = now();
    window_->setUpdatesEnabled(false);
    push();
    window_->setUpdatesEnabled(true);
    window_->repaint();
    pace.drawAt = now() + std::max<qint64>(kProgressDrawEveryMs, 19 * (now() - drawing));
}

}  // namespace platform
