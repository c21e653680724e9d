// The import progress window, shown while an older text document is imported.
#pragma once

#include <QDialog>

#include "platform/core/Progress.h"

class QLabel;
class QProgressBar;

class TFSQLImport : public QDialog {
    Q_OBJECT
public:
    explicit TFSQLImport(QWidget* parent = nullptr);

    QLabel* Label1;
    QLabel* InfoLabel;
    QProgressBar* ProgressBar;
};

extern TFSQLImport* FSQLImport;

// The import window's label and bar as the import routines see them; every
// change repaints what changed (no event loop runs during an import).
class ImportProgress : public platform::Progress {
public:
    explicit ImportProgress(TFSQLImport* w) : window(w) {}
    void setRange(int min, int max) override;
    void setPosition(int position) override;
    int position() const override;
    void setLabel(const std::string& text) override;

private:
    TFSQLImport* window;
};
