// Progress windows shown while a store operation holds the GUI thread.
#pragma once

#include <QString>

#include <functional>

#include "platform/core/Progress.h"

class QLabel;
class QProgressBar;
class QWidget;

namespace platform {

// Shows the window and returns once the window system has exposed it and it
// has been painted, so that its later repaint() calls draw at once while the
// caller works without an event loop. Only window-system events are handled
// while waiting: no user input, timer or socket notifier runs any code.
// Gives up waiting after timeoutMs (a window system that never exposes it).
void showProgressWindow(QWidget* window, int timeoutMs = 3000);

// A window is shown only for work that lasts this long; short work ends
// before a window could even be exposed.
constexpr int kProgressShowAfterMs = 250;
// A shown window is drawn at most this often: a synchronous repaint costs far
// more than a row written.
constexpr int kProgressDrawEveryMs = 30;

// The clock the pace above is read from, in milliseconds: the system's
// steady clock, or the one given (tests step it with the work they give).
// An empty function gives the system's clock back.
void setProgressClock(std::function<qint64()> clock);

// The work a progress window reports, from construction to destruction: the
// window is shown once the work has lasted showAfterMs (by its progress
// object, on its next change) and closed at the end.
class ProgressWindowScope {
public:
    explicit ProgressWindowScope(QWidget* window, int showAfterMs = kProgressShowAfterMs);
    ~ProgressWindowScope();
    ProgressWindowScope(const ProgressWindowScope&) = delete;
    ProgressWindowScope& operator=(const ProgressWindowScope&) = delete;

private:
    QWidget* window_;
};

// A progress window's bar (and label, when it has one) as the store routines
// see it. The values are kept here; the controls take them and the window is
// drawn at the pace above. A window that is neither shown nor held by a scope
// has its controls follow every change (nothing is drawn); one held hidden
// by a scope gets the values when it comes up or when the scope ends.
class WindowProgress : public Progress {
public:
    WindowProgress(QWidget* window, QProgressBar* bar, QLabel* label = nullptr);
    ~WindowProgress() override;
    WindowProgress(const WindowProgress&) = delete;
    WindowProgress& operator=(const WindowProgress&) = delete;
    void setRange(int min, int max) override;
    void setPosition(int position) override;
    int position() const override { return position_; }
    void setLabel(const std::string&) override {}

    // The controls take the values kept here.
    void push();

protected:
    void setLabelText(const QString& text);

private:
    void changed();

    QWidget* window_;
    QProgressBar* bar_;
    QLabel* label_;
    int min_ = 0, max_ = 100, position_ = 0;
    QString text_;
};

}  // namespace platform
