#include "maintenance/AktualizacjaUnit.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDesktopServices>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QStyle>
#include <QUrl>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

#include "app/GlownaUnit.h"
#include "maintenance/InstallerSignature.h"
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
const char* const kCancelled = "Pobieranie zostało przerwane";
const char* const kVerifying = "Sprawdzanie podpisu instalatora...";

// A descriptor handed from a worker to the GUI thread: closed unless taken,
// so a call that is dropped (the dialog went first) leaves nothing open.
struct HandedFd {
    int fd = -1;
    ~HandedFd() {
        if (fd >= 0) ::close(fd);
    }
    int take() {
        int f = fd;
        fd = -1;
        return f;
    }
};

// The download's thread procedure: the transfer, then the signature beside
// the file. It touches no control; every change goes to the dialog queued.
void vFunDownloadUpdateThread(update::Channel& ch, TFAktualizacja* dlg, int download, std::string url,
                              std::string path, long long limit) {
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
    auto file = std::make_shared<HandedFd>();
    update::NetworkFault fault;
    update::DownloadEnd end = update::endFunDownload(url, path, limit, ch.stopFlag(), report, &file->fd, &fault);
    std::string signature;
    if (end == update::DownloadEnd::Complete)
        update::bFunFetchSmall(url + update::kSignatureSuffix, update::kSignatureBytes, ch.stopFlag(), &signature);
    if (ch.stopping()) {
        // Stopped after the file was complete: nothing of it stays.
        if (file->fd >= 0) ::unlink(path.c_str());
        return;
    }
    ch.post([dlg, download, end, path, signature, file, fault] {
        dlg->vFunDownloadEnded(download, end, path, signature, file->take(), fault);
    });
}

// The check of the signature, on a worker thread: it copies the file in
// pieces, through the descriptor that the dialog holds until this ends, into
// the sealed copy that is checked and later started.
void vFunVerifyInstallerThread(update::Channel& ch, TFAktualizacja* dlg, int download, int fd,
                               std::string signature, std::string keyFile) {
    auto installer = std::make_shared<update::VerifiedInstaller>();
    update::VerifyEnd end = update::endFunVerifyInstaller(fd, signature, keyFile, installer.get(), &ch.stopFlag());
    int code = errno;
    if (ch.stopping()) return;
    ch.post([dlg, download, end, code, installer] {
        dlg->vFunVerifyEnded(download, end, code, std::move(*installer));
    });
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
    // A running download's file went with its worker; a complete one that was
    // never checked and started goes now.
    if (iInstallerFd >= 0) vFunDiscardInstaller();
    if (FAktualizacja == this) FAktualizacja = nullptr;
}

void TFAktualizacja::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    if (!event->spontaneous()) FormShow();
}

void TFAktualizacja::closeEvent(QCloseEvent* event) {
    // The check of a signature is short and ends in a step of its own.
    if (bChecking) {
        event->ignore();
        return;
    }
    vFunCancelDownload();  // the window's close stops a running download
    QDialog::closeEvent(event);
}

void TFAktualizacja::reject() {
    if (bChecking) return;
    vFunCancelDownload();  // Escape stops a running download and closes the dialog
    // A complete download left without "Zainstaluj" was never checked: it goes too.
    if (bDownloadComplete) vFunDiscardInstaller();
    QDialog::reject();
}

void TFAktualizacja::vFunCancelDownload() {
    if (!bRunning) return;
    // The worker is told to stop and its calls are dropped; it ends by itself
    // (the next download or the dialog's end waits for it). The file goes now.
    worker.cancel();
    ++iDownload;
    bRunning = false;
    bDownloadComplete = false;
    if (!strDownloadPath.empty()) ::unlink(strDownloadPath.c_str());
    Progress->setValue(Progress->minimum());
    editStatus->setText(Q(kCancelled));
    btnClose->setText(Q("Zamknij"));
    btnClose->setEnabled(true);
}

void TFAktualizacja::vFunDiscardInstaller() {
    if (iInstallerFd >= 0) ::close(iInstallerFd);
    iInstallerFd = -1;
    if (!strInstallerPath.empty()) ::unlink(strInstallerPath.c_str());
    bDownloadComplete = false;
    strInstallerSignature.clear();
}

void TFAktualizacja::FormShow() {
    std::string base = update::strFunUpdateAddress(FGlowna);
    std::string url = base.empty() ? std::string() : base + update::kInstallerPath;
    editDownloadLink->setText(QString::fromStdString(url));
    editDownloadLink->setCursorPosition(0);  // the address from its start
    // A former download's thread has ended before anything here touches its file.
    worker.stop();
    if (iInstallerFd >= 0) ::close(iInstallerFd);
    iInstallerFd = -1;
    bChecking = false;
    strDownloadPath.clear();
    // While the download runs the button stops it.
    btnClose->setEnabled(true);
    btnClose->setText(Q("Anuluj"));
    int download = ++iDownload;
    bRunning = true;
    if (url.empty() || !FGlowna) {
        vFunDownloadEnded(download, update::DownloadEnd::ConnectError, "", "", -1, {});
        return;
    }
    // The folder is made here: its failure is logged through the store, which
    // belongs to the GUI thread.
    classFunction& f = FGlowna->objFunction;
    std::string data = f.strFunGetMainDirPath();
    std::string dir = data.empty() ? std::string() : data + "/" + update::kDownloadDir;
    // The folder is our own, and only we can write it (bFunCreateDirWithAccess
    // repairs a folder that the group or others could write).
    if (dir.empty() || !f.bFunCreateDirWithAccess(dir)) {
        vFunDownloadEnded(download, update::DownloadEnd::WriteError, "", "", -1, {});
        return;
    }
    long long limit = update::iFunInstallerLimit(FGlowna);
    std::string path = dir + "/" + update::kDownloadFile;
    strDownloadPath = path;
    // A former download goes first; unlink removes a link itself, never its target.
    ::unlink(path.c_str());
    worker.start([this, download, url, path, limit](update::Channel& ch) {
        vFunDownloadUpdateThread(ch, this, download, url, path, limit);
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
                                       const std::string& signature, int readFd, const update::NetworkFault& fault) {
    if (download != iDownload) {
        if (readFd >= 0) ::close(readFd);
        return;
    }
    bRunning = false;
    // The flag, the path and the file first: the button is never clickable before them.
    bDownloadComplete = end == update::DownloadEnd::Complete && readFd >= 0;
    if (bDownloadComplete) {
        strInstallerPath = path;
        strInstallerSignature = signature;
        iInstallerFd = readFd;
        Progress->setValue(Progress->maximum());
        btnClose->setText(Q("Zainstaluj"));
    } else {
        if (readFd >= 0) ::close(readFd);
        strInstallerSignature.clear();
        QString text;
        if (end == update::DownloadEnd::NoLibrary)
            text = QString::fromStdString(fault.headline);
        else if (end == update::DownloadEnd::TooLarge)
            text = Q("Plik instalatora przekracza limit %1 MB").arg(update::iFunInstallerLimit(FGlowna) >> 20);
        else
            text = Q(end == update::DownloadEnd::ConnectError ? kConnectError
                     : end == update::DownloadEnd::WriteError ? kWriteError
                                                              : kReadError);
        editStatus->setText(text);
        editStatus->setCursorPosition(0);
        btnClose->setText(Q("Zamknij"));
    }
    btnClose->setEnabled(true);
    // The status line holds the headline; the reason comes in a box.
    if (end == update::DownloadEnd::NoLibrary) update::vFunShowNetworkFault(fault);
}

void TFAktualizacja::btnDownloadViaBrowserClick() {
    // Only a web address goes to the browser.
    QUrl url(editDownloadLink->text());
    if (url.isValid() && (url.scheme() == "http" || url.scheme() == "https")) QDesktopServices::openUrl(url);
}

// "Zainstaluj" ends the program without its questions: never over unsaved
// changes, whenever they were made (a form or an import may have run since
// the offer was accepted). True when the install is refused; the downloaded
// file is then removed.
bool TFAktualizacja::bFunRefuseUnsaved() {
    if (!FGlowna || !FGlowna->bModified) return false;
    vFunDiscardInstaller();
    // The bell is sounded, not printed: a box shows a control character as a stray glyph.
    QApplication::beep();
    platform::dialogs().message(W("Przed aktualizacją programu zapisz dane a następnie uruchom "
                                  "aktualizację.\nPomoc->Sprawdź czy jest nowa wersja"),
                                W("Zapisz dane"), platform::Icon::None, platform::Buttons::Ok);
    done(QDialog::Rejected);
    return true;
}

void TFAktualizacja::btnCloseClick() {
    if (bChecking) return;
    if (bRunning) {  // "Anuluj"
        vFunCancelDownload();
        return;
    }
    if (!bDownloadComplete || iInstallerFd < 0) {
        done(QDialog::Rejected);
        return;
    }
    if (bFunRefuseUnsaved()) return;
    // The signature is checked on a worker thread, reading the file in pieces
    // through the descriptor that the download handed over.
    bChecking = true;
    btnClose->setEnabled(false);
    editStatus->setText(Q(kVerifying));
    std::string keyFile = (FGlowna ? FGlowna->strProgramDir : std::string(".")) + "/" + update::kPublicKeyFile;
    int download = iDownload, fd = iInstallerFd;
    std::string signature = strInstallerSignature;
    worker.start([this, download, fd, signature, keyFile](update::Channel& ch) {
        vFunVerifyInstallerThread(ch, this, download, fd, signature, keyFile);
    });
}

void TFAktualizacja::vFunVerifyEnded(int download, update::VerifyEnd end, int copyError,
                                     update::VerifiedInstaller installer) {
    if (download != iDownload || !bChecking) return;
    bChecking = false;
    btnClose->setEnabled(true);
    // Nothing runs: the file goes, the box says why, the program stays.
    auto refuse = [this](const std::wstring& why) {
        vFunDiscardInstaller();
        platform::showError(why);
        done(QDialog::Rejected);
    };
    const std::wstring removed = W("\nPlik został usunięty i nie zostanie uruchomiony.");
    if (end != update::VerifyEnd::Valid) {
        if (end == update::VerifyEnd::KeyMissing || end == update::VerifyEnd::KeyUnsafe)
            refuse(W("Nie udało się zweryfikować pobranego instalatora: klucz wydawcy "
                     "(aktualizacja.pub w katalogu programu) nie istnieje, jest uszkodzony "
                     "albo mogą go zmieniać inni użytkownicy.") +
                   removed);
        else if (end == update::VerifyEnd::NoExecFromMemory)
            refuse(W("Nie udało się zweryfikować pobranego instalatora: system nie pozwala uruchamiać programów "
                     "z pamięci (vm.memfd_noexec), a instalator jest sprawdzany i uruchamiany tylko z kopii "
                     "w pamięci.") +
                   removed);
        else if (end == update::VerifyEnd::NoCopy)
            refuse(W("Nie udało się zweryfikować pobranego instalatora: zabrakło pamięci na jego "
                     "kopię do sprawdzenia i uruchomienia albo system odmówił jej utworzenia.\n"
                     "Kod błędu: ") +
                   std::to_wstring(copyError) + removed);
        else
            refuse(W("Nie udało się zweryfikować pobranego instalatora.") + removed);
        return;
    }
    if (bFunRefuseUnsaved()) return;
    // Exactly the bytes that were checked run: the sealed copy, not the file.
    switch (update::endFunStartInstaller(installer, strInstallerPath)) {
        case update::StartEnd::Started: break;
        case update::StartEnd::ScriptHidden:
            refuse(W("Nie udało się uruchomić instalatora: system nie daje jego interpreterowi dostępu do "
                     "sprawdzonej kopii instalatora (/dev/fd nie prowadzi do niej; tak bywa, gdy system plików /proc "
                     "nie jest zamontowany).") +
                   removed);
            return;
        case update::StartEnd::Failed: {
            int code = errno;
            refuse(W("Nie udało się uruchomić instalatora:\n") + textcodec::utf8ToWide(strInstallerPath) +
                   W("\nKod błędu: ") + std::to_wstring(code));
            return;
        }
    }
    ::close(iInstallerFd);
    iInstallerFd = -1;
    if (FGlowna) FGlowna->vFunEndForInstaller();
    done(QDialog::Accepted);
}
