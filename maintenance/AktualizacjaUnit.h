// The update dialog: downloads the installer on a worker thread, shows the
// progress, lets the user stop the download ("Anuluj"), checks the
// installer's signature on a worker thread and starts exactly the bytes that
// were checked.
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

    // A download runs: "Anuluj", Escape and the window's close stop it.
    bool bDownloading() const { return bRunning; }
    // The signature is being checked after "Zainstaluj": the dialog waits for it.
    bool bVerifying() const { return bChecking; }
    // Stops a running download at once and removes its file.
    void vFunCancelDownload();

    // Endings of the worker threads, applied on the GUI thread. readFd: the
    // complete file, open for reading; the dialog takes it over.
    void vFunDownloadStarted(int download, long long length);
    void vFunDownloadProgress(int download, long long received);
    void vFunDownloadEnded(int download, update::DownloadEnd end, const std::string& path,
                           const std::string& signature, int readFd, const update::NetworkFault& fault);
    // copyError: the system's error number when the checked copy could not be made.
    void vFunVerifyEnded(int download, update::VerifyEnd end, int copyError, update::VerifiedInstaller installer);

public slots:
    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void vFunDiscardInstaller();
    bool bFunRefuseUnsaved();
    bool bRunning = false;
    bool bChecking = false;
    int iDownload = 0;          // the current download; calls of an earlier one are dropped
    int iInstallerFd = -1;      // the complete download, open for reading: what is checked and started
    std::string strDownloadPath;
    long long iDivisor = 1;     // bytes per progress step, so the bar's range fits an int
    update::WorkerThread worker;  // last: stopped before the controls go
};

extern TFAktualizacja* FAktualizacja;

// Shared between the dialog and its download: set on the GUI thread when a
// download ends, before the close button is enabled.
extern bool bDownloadComplete;
extern std::string strInstallerPath;
extern std::string strInstallerSignature;
