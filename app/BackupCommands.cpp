// The main window's side of the backup copies: the ten-minute timer, the
// restore of a chosen copy under a document name, the notice of a working
// file kept in the backup folder, and the log viewer command.
#include <QTimer>

#include <cerrno>

#include "app/GlownaUnit.h"
#include "maintenance/BackupFilesUnit.h"
#include "maintenance/LogiUnit.h"
#include "platform/core/Busy.h"
#include "platform/core/Dialogs.h"
#include "storage/FileSys.h"
#include "storage/TextCodec.h"

namespace {
std::wstring W(const char* utf8) { return textcodec::utf8ToWide(utf8); }
std::string A(const char* utf8) { return textcodec::ansi(utf8); }
// How soon a copy put off by a running store operation is tried again.
const int kBackupRetryMs = 1000;
}  // namespace

void TFGlowna::timerBackupTimer() {
    // A store operation holds the working file (its progress window lets
    // events through): the copy waits for the next chance.
    if (platform::storeBusy()) {
        if (!timerBackupRetry) {
            timerBackupRetry = new QTimer(this);
            timerBackupRetry->setObjectName("timerBackupRetry");
            timerBackupRetry->setSingleShot(true);
            timerBackupRetry->setInterval(kBackupRetryMs);
            connect(timerBackupRetry, &QTimer::timeout, this, [this] { timerBackupTimer(); });
        }
        if (!timerBackupRetry->isActive()) timerBackupRetry->start();
        return;
    }
    if (objFunction.bFunBackupCopyFile()) return;
    // The box's own event loop lets the timer run again; a second failure
    // while the first box is open is only logged.
    if (bBackupBoxShown) return;
    bBackupBoxShown = true;
    platform::showError(objFunction.wstrFunStreamToWide(objFunction.ossError));
    bBackupBoxShown = false;
}

void TFGlowna::Otwrzplikkopiizapasowej1Click() {
    if (!FBackupFiles) return;
    bBackupChosen = false;
    FBackupFiles->exec();
    if (!bBackupChosen) return;
    std::string target = strFunChooseFile(true, W("Zapisz dane z kopii"), L"Za\u015bwiadczenia(*.sqwel)|*.sqwel",
                                          L"sqwel", strDocumentFileName);
    if (target.empty() || bFunRefuseSaveTarget(this, target)) return;
    if (filesys::fileExists(target) &&
        platform::dialogs().message(W("Plik o takiej nazwie już istnieje, czy chcesz nadpisać istniejący plik ?"),
                                    W("Duplikat"), platform::Icon::Warning,
                                    platform::Buttons::YesNo) != platform::Answer::Yes)
        return;
    // Written as a save writes a document: a failed copy leaves an existing
    // file as it was.
    if (bFunWriteDocumentFile(strBackupFilePath, target)) return;
    int code = errno;
    std::ostringstream msg;
    msg << A("Funkcja: btnRecoverFromBackupFile()\n\n") << A("Błąd podczas próby kopiowania pliku\nz\n")
        << textcodec::pathText(strBackupFilePath) << A("\ndo\n") << textcodec::pathText(target)
        << A("\nKod błędu: ") << code << A("\n\nDane nie zostały zapisane.");
    objFunction.vFunSetError(msg.str(), "btnRecoverFromBackupFile()");
    platform::dialogs().message(objFunction.wstrFunStreamToWide(objFunction.ossError), W("Atrybuty"),
                                platform::Icon::Warning, platform::Buttons::Ok);
}

void TFGlowna::Logiprogramu1Click() {
    if (FLogi) FLogi->exec();
}

void vFunAnnounceKeptCopy(TFGlowna* main, const KeptCopy& copy) {
    std::string name = copy.path.substr(copy.path.find_last_of('/') + 1);
    // After a crash the program knows only that the session's working file is
    // kept, not whether anything in it was left unsaved.
    bool crash = copy.why == KeptWork::Crash;
    std::wstring text = (crash ? W("Poprzednia praca z programem nie została poprawnie zakończona.\n"
                                   "Plik roboczy przerwanej sesji wraz z ewentualnymi niezapisanymi zmianami został "
                                   "zachowany w kopii zapasowej:\n\n")
                               : W("Niezapisane zmiany zostały zachowane w kopii zapasowej:\n\n")) +
                        textcodec::utf8ToWide(name) + W("\n\nw katalogu:\n") +
                        textcodec::utf8ToWide(filesys::dirName(copy.path)) +
                        W(crash ? "\n\nAby go odzyskać, " : "\n\nAby je odzyskać, ") +
                        W("wybierz w menu \"Plik\" polecenie \"Otwórz plik kopii zapasowej\", zaznacz tę kopię i "
                          "zapisz ją jako plik zaświadczeń.");
    platform::showInfo(text, W("Kopia zapasowa"));
}
