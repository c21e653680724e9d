// The busy window, shown while a learner is written to the working file.
#pragma once

#include <QDialog>

#include "platform/core/Progress.h"

class QLabel;
class QProgressBar;

class TFWait : public QDialog {
    Q_OBJECT
public:
    explicit TFWait(QWidget* parent = nullptr);

    QLabel* Image1;
    QProgressBar* ProgressBar;

protected:
    void showEvent(QShowEvent* event) override;  // FormShow

private:
    void FormShow();
};

extern TFWait* FWait;

// The busy window's bar as the store routines see it. Every change repaints
// the window at once: the caller keeps the GUI thread and runs no event loop.
class WaitProgress : public platform::Progress {
public:
    explicit WaitProgress(TFWait* w) : window(w) {}
    void setRange(int min, int max) override;
    void setPosition(int position) override;
    int position() const override;
    void setLabel(const std::string&) override {}

private:
    TFWait* window;
};
