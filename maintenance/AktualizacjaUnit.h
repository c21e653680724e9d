// The update dialog: downloads the installer on a worker thread, shows the
// progress, and starts the installer once its signature checks out.
#pragma once

#include <QDialog>

#include <string>

#include "maintenance/UpdateCheck.h"
#include "maintenance/WorkerThread.h"

class QLabel;
class QLineEdit;
class QProgressBar;
class QPushButton;

class TFAktualizacja : public QDialog {
    Q_OBJECT
public:
    explicit TFAktualizacja(QWidget* parent = nullptr);
    ~TFAktualizacja() override;

    QLabel *Label1, *Label2, *AWersjaLabel, *NWersjaLabel, *Label3, *Label4, *Label5;
    QLineEdit* editDownloadLink;
    QPushButton *btnDownloadViaBrowser, *btnClose;
    QLineEdit* editStatus;
    QProgressBar* Progress;

    void FormShow();
    void btnDownloadViaBrowserClick();
    void btnCloseClick();

    // A download runs: the dialog cannot be closed.
    bool bDownloading() const { return bRunning; }

    // Endings of the download thread, applied on the GUI thread.
    void vFunDownloadStarted(int download, long long length);
    void vFunDownloadProgress(int download, long long received);
    void vFunDownloadEnded(int download, update::DownloadEnd end, const std::string& path,
                           const std::string& signature);

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    bool bRunning = false;
    int iDownload = 0;          // the current download; calls of an earlier one are dropped
    long long iDivisor = 1;     // bytes per progress step, so the bar's range fits an int
    update::WorkerThread worker;  // last: stopped before the controls go
};

extern TFAktualizacja* FAktualizacja;

// Shared between the dialog and its download: set on the GUI thread when a
// download ends, before the close button is enabled.
extern bool bDownloadComplete;
extern std::string strInstallerPath;
extern std::string strInstallerSignature;
