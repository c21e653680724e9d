// The busy window, shown while a learner is written to the working file.
#pragma once

#include <QDialog>

#include "platform/qt/ProgressWindow.h"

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

// The busy window's bar as the store routines see it, drawn at the pace of
// progress windows (the caller keeps the GUI thread and runs no event loop).
class WaitProgress : public platform::WindowProgress {
public:
    explicit WaitProgress(TFWait* w);
};
