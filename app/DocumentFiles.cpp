// The document's life cycle: the document file is never worked on in place.
// Open copies it into the working file, every change goes to the working
// file, and Save replaces the document with a copy of the working file,
// atomically (temporary file in the same folder, flush, rename), so a save
// that fails or is interrupted leaves the old document whole.
#include <QDialog>
#include <QTreeWidget>

#include <cerrno>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/DataForms.h"
#include "app/GlownaUnit.h"
#include "maintenance/SQLImportUnit.h"
#include "platform/core/Dialogs.h"
#include "render/Renderer.h"
#include "storage/FileSys.h"
#include "storage/TextCodec.h"

namespace {

std::wstring W(const char* utf8) { return textcodec::utf8ToWide(utf8); }
std::string A(const char* utf8) { return textcodec::ansi(utf8); }
std::string P(const std::string& path) { return textcodec::pathText(path); }

const wchar_t* const kDocFilter = L"Za\u015bwiadczenia(*.sqwel)|*.sqwel";
const wchar_t* const kCalibFilter = L"Kalibracja(*.sqset)|*.sqset";

// The failure report of the file operations: ossError := text, a log row under
// the routine's tag, the text in a box.
void report(TFGlowna* main, const std::string& text, const char* tag, const std::wstring& caption,
            platform::Icon icon) {
    classFunction& f = main->objFunction;
    f.vFunSetError(text, tag);
    platform::dialogs().message(f.wstrFunStreamToWide(f.ossError), caption, icon, platform::Buttons::Ok);
}

// A save never goes onto a write-protected document: the user protected it.
// A replaced document keeps its rights.
bool saveTo(const std::string& tmp, const std::string& target) {
    struct stat st;
    bool existed = ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (existed && !(st.st_mode & S_IWUSR)) {
        errno = EACCES;
        return false;
    }
    if (!filesys::copyFileAtomic(tmp, target, false)) return false;
    if (existed) ::chmod(target.c_str(), st.st_mode & 07777);
    return true;
}

// The working file itself chosen as a document: opening it would delete it
// before the copy, saving onto it would make the working file the document.
bool refuseWorkingFile(TFGlowna* main, const std::string& path) {
    std::string tmp = main->objFunction.strFunGetTmpFilePath();
    struct stat a, b;
    if (tmp.empty() || ::stat(path.c_str(), &a) != 0 || ::stat(tmp.c_str(), &b) != 0) return false;
    if (a.st_dev != b.st_dev || a.st_ino != b.st_ino) return false;
    platform::showError(W("Wybrany plik jest plikiem roboczym programu:\n") + textcodec::utf8ToWide(path) +
                        W("\n\nProszę wybrać inny plik."));
    return true;
}

}  // namespace

bool bFunWczytajPlikSwiadectw(TFGlowna* main, std::string path) {
    classFunction& f = main->objFunction;
    if (!f.bFunDeleteTmpFile()) {
        platform::showError(f.wstrFunStreamToWide(f.ossError));
        return false;
    }
    std::string tmp = f.strFunGetTmpFilePath();
    if (tmp.empty() || !filesys::copyFileAtomic(path, tmp, false)) {
        int code = tmp.empty() ? ENOENT : errno;
        std::ostringstream msg;
        msg << A("Błąd kopiowania pliku\nz :") << P(path) << A("\ndo :") << P(tmp) << A("\nKod błędu: ") << code
            << A("\nDane świadectw nie zostały wczytane.");
        report(main, msg.str(), "bFunWczytajPlikSwiadectw()", W("Błąd"), platform::Icon::Error);
        return false;
    }
    // Only the working copy is made writable; the user's document keeps its rights.
    if (::chmod(tmp.c_str(), 0600) != 0) {
        int code = errno;
        std::ostringstream msg;
        msg << A("Błąd podczas próby sprawdzenia atrybutów pliku.\n") << P(tmp)
            << A("\nJeśli plik posiada atrybut \"tylko do odczytu\" zapis danych nie będzie możliwy.")
            << A("\nKod błędu: ") << code;
        report(main, msg.str(), "bFunWczytajPlikSwiadectw()", W("Błąd"), platform::Icon::Error);
    }
    bFunRefreshStudentsList(main);
    return true;
}

bool bFunZapiszIstniejacyPlikSwiadectw(TFGlowna* main) {
    classFunction& f = main->objFunction;
    std::string path = main->StatusText().toStdString();
    std::string tmp = f.strFunGetTmpFilePath();
    if (!saveTo(tmp, path)) {
        int code = errno;
        std::ostringstream msg;
        msg << A("Błąd kopiowania pliku z\n") << P(tmp) << A("\ndo:\n") << P(path) << A("\nKod błędu: ") << code
            << A("\n\nDane nie zostały zapisane.");
        report(main, msg.str(), "bFunZapiszIstniejacyPlikSwiadectw()", W("Błąd"), platform::Icon::Error);
        return false;
    }
    return true;
}

bool bFunZapiszNowyPlikSwiadectw(TFGlowna* main) {
    classFunction& f = main->objFunction;
    std::string tmp = f.strFunGetTmpFilePath();
    platform::FileDialogRequest req{W("Zapisz"), kDocFilter, L"sqwel", main->strDocumentFileName};
    std::string target = platform::dialogs().saveFile(req);
    if (target.empty() || refuseWorkingFile(main, target)) return false;
    main->strDocumentFileName = textcodec::utf8ToWide(target);
    if (filesys::fileExists(target) &&
        platform::dialogs().message(W("Wybrany plik już istnieje.\nCzy chcesz zastąpić istniejący plik ?"),
                                    W("Zapisz"), platform::Icon::Question,
                                    platform::Buttons::YesNo) != platform::Answer::Yes)
        return false;
    // A document to which nothing was added yet is saved empty.
    if (!tmp.empty() && !filesys::fileExists(tmp)) {
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0) ::close(fd);
    }
    if (tmp.empty() || !saveTo(tmp, target)) {
        int code = tmp.empty() ? ENOENT : errno;
        std::ostringstream msg;
        msg << A("Funkcja: vFunZapiszNowyPlikSwiadectw()\n\n") << A("Błąd podczas próby kopiowania pliku\nz\n")
            << P(tmp) << A("\ndo\n") << P(target) << A("\nKod błędu: ") << code << A("\n\nDane nie zostały zapisane.");
        report(main, msg.str(), "bFunZapiszNowyPlikSwiadectw()", W("Atrybuty"), platform::Icon::Warning);
        return false;
    }
    main->SetStatusText(QString::fromStdString(target));
    return true;
}

void vFunNewDocument(TFGlowna* main) {
    main->TreeView->clear();
    main->listStudents.clear();
    main->SetStatusText("");
    main->objFunction.bFunDeleteTmpFile();
    app::FormSet& forms = app::dataForms();
    for (auto& c : forms.cert)
        if (c.clear) c.clear();
    if (forms.learner.clear) forms.learner.clear();
    vFunDrawCertificate(main, forms.cert[0].dialog, false, 0, 1);
}

// --- commands ---------------------------------------------------------------------------------

bool TFGlowna::bFunSave() {
    std::string path = StatusText().toStdString();
    bool ok = (!path.empty() && filesys::fileExists(path)) ? bFunZapiszIstniejacyPlikSwiadectw(this)
                                                           : bFunZapiszNowyPlikSwiadectw(this);
    if (ok) bModified = false;
    return ok;
}

void TFGlowna::Zapisz1Click() { bFunSave(); }

void TFGlowna::Zapiszjako1Click() { bFunZapiszNowyPlikSwiadectw(this); }

// The save question; false when the user wanted a save and it did not happen.
bool TFGlowna::bFunAskAndSave(const std::wstring& caption, platform::Icon icon) {
    if (!bModified) return true;
    if (platform::dialogs().message(W("Czy chcesz zapisać zmiany ?"), caption, icon, platform::Buttons::YesNo) !=
        platform::Answer::Yes)
        return true;
    return bFunSave();
}

void TFGlowna::NowyPlikToolButtonClick() {
    if (!bFunAskAndSave(W("Edycja"), platform::Icon::Question)) return;
    vFunNewDocument(this);
}

void TFGlowna::OtworzPlikToolButtonClick() {
    // A save that was asked for and failed stops the open: the changes stay.
    if (!bFunAskAndSave(L"", platform::Icon::None)) return;
    platform::FileDialogRequest req{W("Wczytaj plik"), kDocFilter, L"sqwel", strOpenFileName};
    std::string path = platform::dialogs().openFile(req);
    if (path.empty() || refuseWorkingFile(this, path)) return;
    strOpenFileName = textcodec::utf8ToWide(path);
    if (bFunWczytajPlikSwiadectw(this, path)) {
        SetStatusText(QString::fromStdString(path));
        return;
    }
    SetStatusText("");
    objFunction.bFunDeleteTmpFile();
    TreeView->clear();
    listStudents.clear();
}

void TFGlowna::Importuj1Click() {
    if (!bFunAskAndSave(L"", platform::Icon::None)) return;
    platform::FileDialogRequest req{W("Import danych"), L"Za\u015bwiadczenia(*.wel)|*.wel", L"wel", L""};
    std::string source = platform::dialogs().openFile(req);
    if (source.empty()) return;
    std::string tmp = objFunction.strFunGetTmpFilePath();
    if (tmp.empty()) {
        platform::showError(objFunction.wstrFunStreamToWide(objFunction.ossError));
        return;
    }
    // The import writes a file of its own; the working file is replaced only
    // by a complete import.
    std::string staging = tmp + ".import";
    ::unlink(staging.c_str());
    if (FSQLImport) {
        FSQLImport->show();
        FSQLImport->repaint();
    }
    bool ok = app::documentStore().importDataFromFile(objFunction, staging, source);
    if (FSQLImport) FSQLImport->close();
    if (ok && ::rename(staging.c_str(), tmp.c_str()) != 0) {
        int code = errno;
        std::ostringstream msg;
        msg << A("Błąd podczas próby kopiowania pliku\nz\n") << P(staging) << A("\ndo\n") << P(tmp)
            << A("\nKod błędu: ") << code;
        objFunction.vFunSetError(msg.str(), "Importuj1Click()");
        ok = false;
    }
    ::unlink(staging.c_str());
    if (!ok) {
        platform::showError(objFunction.wstrFunStreamToWide(objFunction.ossError));
        return;
    }
    ::chmod(tmp.c_str(), 0600);
    // The imported learners are a new document, not yet saved anywhere.
    SetStatusText("");
    bModified = true;
    bFunRefreshStudentsList(this);
}

bool TFGlowna::FormClose() {
    if (bCloseWithoutAsking) return true;
    bool unsaved = !bFunAskAndSave(L"", platform::Icon::None);
    if (unsaved) platform::showWarning(W("Zmiany nie zostały zapisane."), W("Koniec"));
    if (platform::dialogs().message(W("Czy na pewno chcesz zakończyć pracę ?"), W("Koniec"), platform::Icon::Question,
                                    platform::Buttons::YesNo) != platform::Answer::Yes)
        return false;
    // A normal end leaves no working file behind: the next start would take it
    // for a crash leftover. Changes whose save failed stay in it, and the next
    // start moves it into the backup folder.
    if (!unsaved) objFunction.bFunDeleteTmpFile();
    return true;
}

// --- calibration export and import --------------------------------------------------------------
// The layout store checks and copies the file and reports its own failures.

void TFGlowna::Eksportujustawieniakalibracji1Click() {
    platform::FileDialogRequest req{W("Zapisz plik kalibracji"), kCalibFilter, L"sqset", strCalibFileName};
    std::string target = platform::dialogs().saveFile(req);
    if (target.empty()) return;
    strCalibFileName = textcodec::utf8ToWide(target);
    app::calibExport(objFunction, target);
}

void TFGlowna::Importujustawieniakalibracji1Click() {
    platform::FileDialogRequest req{W("Wczytaj plik kalibracji"), kCalibFilter, L"sqset", L""};
    std::string source = platform::dialogs().openFile(req);
    if (source.empty()) return;
    app::calibImport(objFunction, source);
}
