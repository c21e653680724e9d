// The import progress window, shown while an older text document is imported.
#pragma once

#include <QDialog>

#include "platform/qt/ProgressWindow.h"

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

// The import window's label and bar as the import routines see them, drawn
// at the pace of progress windows (no event loop runs during an import).
class ImportProgress : public platform::WindowProgress {
public:
    explicit ImportProgress(TFSQLImport* w);
    void setLabel(const std::string& text) override;
};
