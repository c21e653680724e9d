// The backup list: the copies of the backup folder, one of which the main
// window's restore command saves as a document.
#pragma once

#include <QDialog>

class QPushButton;
class QTreeWidget;
class QWidget;

class TFBackupFiles : public QDialog {
    Q_OBJECT
public:
    explicit TFBackupFiles(QWidget* parent = nullptr);

    QWidget* Panel1;
    QPushButton* btnRecoverFromBackupFile;
    QTreeWidget* lvFiles;
    QPushButton* BitBtn2;

    void FormShow();
    void btnRecoverFromBackupFileClick();
    void BitBtn2Click();

protected:
    void showEvent(QShowEvent* event) override;
};

extern TFBackupFiles* FBackupFiles;
