#include "maintenance/AktualizacjaUnit.h"

#include <QCloseEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QUrl>

#include <sodium.h>

#include <algorithm>
#include <climits>
#include <sys/stat.h>
#include <unistd.h>

#include "app/GlownaUnit.h"
#include "platform/core/Dialogs.h"
#include "storage/TextCodec.h"

TFAktualizacja* FAktualizacja = nullptr;
bool bDownloadComplete = false;
std::string strInstallerPath;
std::string strInstallerSignature;

namespace {
QString Q(const char* utf8) { return QString::fromUtf8(utf8); }
std::wstring W(const char* utf8) { return textcodec::utf8ToWide(utf8); }

const char* const kConnectError = "Błąd połączenia...";
const char* const kReadError = "Błąd podczas próby czytania pliku...";
const char* const kWriteError = "Błąd zapisu do pliku";
const char* const kDownloading = "Pobieranie nowej wersji programu";

// The download's thread procedure: the transfer, then the signature beside
// the file. It touches no control; every change goes to the dialog queued.
void vFunDownloadUpdateThread(update::Channel& ch, TFAktualizacja* dlg, int download, std::string url,
                              std::string path) {
    long long step = 1, next = 0;
    update::DownloadReport report;
    report.started = [&](long long length) {
        step = std::max(1LL, length / 200);  // about 200 repaints per download
        ch.post([dlg, download, length] { dlg->vFunDownloadStarted(download, length); });
    };
    report.progress = [&](long long received) {
        if (received < next) return;
        next = received + step;
        ch.post([dlg, download, received] { dlg->vFunDownloadProgress(download, received); });
    };
    update::DownloadEnd end = update::endFunDownload(url, path, ch.stopFlag(), report);
    std::string signature;
    if (end == update::DownloadEnd::Complete)
        update::bFunFetchSmall(url + update::kSignatureSuffix, crypto_sign_BYTES, ch.stopFlag(), &signature);
    if (ch.stopping()) return;
    ch.post([dlg, download, end, path, signature] { dlg->vFunDownloadEnded(download, end, path, signature); });
}
}  // namespace

TFAktualizacja::TFAktualizacja(QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint), worker(this) {
    setObjectName("FAktualizacja");
    setWindowTitle(Q("Aktualizacja"));
    setFixedSize(404, 205);
    QFont small(QStringLiteral("MS Sans Serif"));
    small.setPixelSize(11);
    setFont(small);
    struct LabelRow {
        QLabel** label;
        const char* name;
        int x, y, w, h;
        const char* text;
    } labels[] = {
        {&Label1, "Label1", 24, 10, 78, 13, "Aktualna wersja:"},
        {&Label2, "Label2", 37, 28, 64, 13, "Nowa wersja:"},
        {&AWersjaLabel, "AWersjaLabel", 106, 10, 24, 13, "1.0.0"},
        {&NWersjaLabel, "NWersjaLabel", 106, 28, 24, 13, "2.0.0"},
        {&Label3, "Label3", 16, 58, 88, 13, "Postęp pobierania:"},
        {&Label4, "Label4", 16, 115, 289, 13, "Jeśli masz problem z pobraniem programu użyj adresu poniżej:"},
        {&Label5, "Label5", 71, 82, 33, 13, "Status:"},
    };
    for (auto& r : labels) {
        QLabel* l = *r.label = new QLabel(Q(r.text), this);
        l->setObjectName(r.name);
        l->adjustSize();
        int w = std::max(r.w, l->width()), h = std::max(r.h, l->height());
        // A caption before a control keeps its right edge beside the control,
        // however wide the font draws it; the others grow to the right.
        bool caption = r.x + r.w < 106;
        l->setGeometry(caption ? r.x + r.w - w : r.x, r.y, w, h);
        if (caption) l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
    // The version labels grow with their text.
    AWersjaLabel->resize(120, AWersjaLabel->height());
    NWersjaLabel->resize(120, NWersjaLabel->height());

    editDownloadLink = new QLineEdit(Q("editDownloadLink"), this);
    editDownloadLink->setObjectName("editDownloadLink");
    editDownloadLink->setGeometry(16, 136, 377, 21);
    editDownloadLink->setReadOnly(true);

    btnDownloadViaBrowser = new QPushButton(Q("Pobierz przez przeglądarkę"), this);
    btnDownloadViaBrowser->setObjectName("btnDownloadViaBrowser");
    btnDownloadViaBrowser->setGeometry(16, 168, 169, 25);
    btnDownloadViaBrowser->setIcon(style()->standardIcon(QStyle::SP_ArrowDown));
    btnDownloadViaBrowser->setAutoDefault(false);
    connect(btnDownloadViaBrowser, &QPushButton::clicked, this, [this] { btnDownloadViaBrowserClick(); });

    btnClose = new QPushButton(Q("Zamknij"), this);
    btnClose->setObjectName("btnClose");
    btnClose->setGeometry(272, 168, 123, 25);
    btnClose->setIcon(style()->standardIcon(QStyle::SP_DialogCloseButton));
    btnClose->setAutoDefault(false);
    connect(btnClose, &QPushButton::clicked, this, [this] { btnCloseClick(); });

    editStatus = new QLineEdit(Q("editStatus"), this);
    editStatus->setObjectName("editStatus");
    editStatus->setGeometry(107, 80, 286, 21);
    editStatus->setEnabled(false);

    Progress = new QProgressBar(this);
    Progress->setObjectName("Progress");
    Progress->setGeometry(106, 59, 287, 17);
    Progress->setRange(0, 100);
    Progress->setValue(0);
    Progress->setTextVisible(false);
}

TFAktualizacja::~TFAktualizacja() {
    worker.stop();
    if (FAktualizacja == this) FAktualizacja = nullptr;
}

void TFAktualizacja::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TFAktualizacja::closeEvent(QCloseEvent* event) {
    if (bRunning) event->ignore();
    else QDialog::closeEvent(event);
}

void TFAktualizacja::reject() {
    if (!bRunning) QDialog::reject();  // Escape and the window's close wait for the download
}

void TFAktualizacja::FormShow() {
    std::string base = update::strFunUpdateAddress(FGlowna);
    std::string url = base.empty() ? std::string() : base + update::kInstallerPath;
    editDownloadLink->setText(QString::fromStdString(url));
    editDownloadLink->setCursorPosition(0);  // the address from its start
    btnClose->setEnabled(false);
    btnClose->setText(Q("Zamknij"));
    int download = ++iDownload;
    bRunning = true;
    if (url.empty() || !FGlowna) {
        vFunDownloadEnded(download, update::DownloadEnd::ConnectError, "", "");
        return;
    }
    // The folder is made here: its failure is logged through the store, which
    // belongs to the GUI thread.
    classFunction& f = FGlowna->objFunction;
    std::string data = f.strFunGetMainDirPath();
    std::string dir = data.empty() ? std::string() : data + "/" + update::kDownloadDir;
    if (dir.empty() || !f.bFunCreateDirWithAccess(dir) || ::chmod(dir.c_str(), 0700) != 0) {
        vFunDownloadEnded(download, update::DownloadEnd::WriteError, "", "");
        return;
    }
    std::string path = dir + "/" + update::kDownloadFile;
    // A former download goes first; unlink removes a link itself, never its target.
    ::unlink(path.c_str());
    update::vFunInitNetwork();
    worker.start([this, download, url, path](update::Channel& ch) {
        vFunDownloadUpdateThread(ch, this, download, url, path);
    });
}

void TFAktualizacja::vFunDownloadStarted(int download, long long length) {
    if (download != iDownload) return;
    iDivisor = length / INT_MAX + 1;
    Progress->setRange(0, int(length / iDivisor));
    Progress->setValue(0);
    editStatus->setText(Q(kDownloading));
}

void TFAktualizacja::vFunDownloadProgress(int download, long long received) {
    if (download != iDownload) return;
    Progress->setValue(std::min(Progress->maximum(), int(received / iDivisor)));
}

void TFAktualizacja::vFunDownloadEnded(int download, update::DownloadEnd end, const std::string& path,
                                       const std::string& signature) {
    if (download != iDownload) return;
    bRunning = false;
    // The flag and the path first: the button is never clickable before them.
    bDownloadComplete = end == update::DownloadEnd::Complete;
    if (bDownloadComplete) {
        strInstallerPath = path;
        strInstallerSignature = signature;
        Progress->setValue(Progress->maximum());
        btnClose->setText(Q("Zainstaluj"));
    } else {
        strInstallerSignature.clear();
        const char* text = end == update::DownloadEnd::ConnectError ? kConnectError
                           : end == update::DownloadEnd::WriteError ? kWriteError
                                                                    : kReadError;
        editStatus->setText(Q(text));
    }
    btnClose->setEnabled(true);
}

void TFAktualizacja::btnDownloadViaBrowserClick() {
    // Only a web address goes to the browser.
    QUrl url(editDownloadLink->text());
    if (url.isValid() && (url.scheme() == "http" || url.scheme() == "https")) QDesktopServices::openUrl(url);
}

void TFAktualizacja::btnCloseClick() {
    if (bRunning) return;
    if (!bDownloadComplete) {
        done(QDialog::Rejected);
        return;
    }
    std::string keyFile = (FGlowna ? FGlowna->strProgramDir : std::string(".")) + "/" + update::kPublicKeyFile;
    if (!update::bFunVerifyInstaller(strInstallerPath, strInstallerSignature, keyFile)) {
        ::unlink(strInstallerPath.c_str());
        bDownloadComplete = false;
        platform::showError(W("Nie udało się zweryfikować pobranego instalatora.\n"
                              "Plik został usunięty i nie zostanie uruchomiony."));
        done(QDialog::Rejected);
        return;
    }
    // An argument list, no shell: the path is one item whatever it holds.
    if (!QProcess::startDetached(QString::fromStdString(strInstallerPath), {})) {
        platform::showError(W("Nie udało się uruchomić instalatora:\n") +
                            textcodec::utf8ToWide(strInstallerPath));
        done(QDialog::Rejected);
        return;
    }
    if (FGlowna) FGlowna->bCloseWithoutAsking = true;
    done(QDialog::Accepted);
}
