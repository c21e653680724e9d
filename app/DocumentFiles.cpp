// The document's life cycle: the document file is never worked on in place.
// Open copies it into the working file, every change goes to the working
// file, and Save replaces the document with a copy of the working file,
// atomically (temporary file in the same folder, flush, rename), so a save
// that fails or is interrupted leaves the old document whole. Only where the
// document's folder takes no new file is a writable document written in place.
#include <QDialog>
#include <QTreeWidget>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <vector>

#include "app/DataForms.h"
#include "app/GlownaUnit.h"
#include "maintenance/SQLImportUnit.h"
#include "platform/core/Busy.h"
#include "platform/core/Dialogs.h"
#include "render/Renderer.h"
#include "storage/CppSQLite3.h"
#include "platform/qt/ProgressWindow.h"
#include "platform/qt/QtDialogs.h"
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

// The file a save writes: a symbolic link's target, so the link stays a link
// and the real document is the one replaced. Links reach here checked.
std::string saveTarget(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) return path;
    std::string out(real);
    std::free(real);
    return out;
}

// Why a chain of symbolic links at path may not be written through: "" when
// path is no link, or every link on the way is the user's own and the chain
// ends at an existing file.
std::string linkRefusal(const std::string& path) {
    const char* const dangling = "Wybrany plik jest dowiązaniem symbolicznym do pliku, który nie istnieje:\n";
    std::string current = path;
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st;
        if (::lstat(current.c_str(), &st) != 0) {
            return hops == 0 ? "" : dangling;  // no file at all: a new one
        }
        if (!S_ISLNK(st.st_mode)) {
            if (hops == 0 || S_ISREG(st.st_mode)) return "";
            return "Wybrany plik jest dowiązaniem symbolicznym, które nie wskazuje zwykłego pliku:\n";
        }
        // Another user's link decides where the learners' data would go.
        if (st.st_uid != ::geteuid())
            return "Wybrany plik jest dowiązaniem symbolicznym, które nie należy do użytkownika:\n";
        std::vector<char> buf(4096);
        ssize_t n = ::readlink(current.c_str(), buf.data(), buf.size() - 1);
        if (n <= 0) return dangling;
        std::string link(buf.data(), size_t(n));
        std::string dir = filesys::dirName(current);
        current = link[0] == '/' || dir.empty() ? link : dir + "/" + link;
    }
    return dangling;  // a loop
}

// Writes source over target in place and flushes it: for a writable document
// in a folder that takes no temporary file. errno tells a failure.
bool writeInPlace(const std::string& source, const std::string& target) {
    int in = ::open(source.c_str(), O_RDONLY | O_CLOEXEC);
    if (in < 0) return false;
    int out = ::open(target.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
    int err = out < 0 ? errno : 0;
    struct stat st;
    if (!err && (::fstat(out, &st) != 0 || !S_ISREG(st.st_mode))) err = EINVAL;
    if (!err && ::ftruncate(out, 0) != 0) err = errno;
    std::vector<char> buf(1 << 16);
    while (!err) {
        ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) err = errno;
        if (n <= 0) break;
        for (ssize_t done = 0; !err && done < n;) {
            ssize_t w = ::write(out, buf.data() + done, size_t(n - done));
            if (w < 0 && errno != EINTR) err = errno;
            if (w > 0) done += w;
        }
    }
    if (!err && ::fsync(out) != 0) err = errno;
    if (out >= 0 && ::close(out) != 0 && !err) err = errno;
    ::close(in);
    errno = err;
    return err == 0;
}

}  // namespace

// A save never goes onto a write-protected document: the user protected it.
// A replaced document keeps its rights.
bool bFunWriteDocumentFile(const std::string& tmp, const std::string& path) {
    std::string target = saveTarget(path);
    struct stat st;
    bool existed = ::stat(target.c_str(), &st) == 0 && S_ISREG(st.st_mode);
    if (existed && !(st.st_mode & S_IWUSR)) {
        errno = EACCES;
        return false;
    }
    // Each is a full copy of a document: none outlives the next save.
    filesys::removeStaleTemporaries(target);
    if (!filesys::copyFileAtomic(tmp, target, false)) {
        int code = errno;
        std::string dir = filesys::dirName(target);
        bool folderShut = (code == EACCES || code == EPERM) && ::access(dir.empty() ? "." : dir.c_str(), W_OK) != 0;
        if (existed && folderShut && ::access(target.c_str(), W_OK) == 0) return writeInPlace(tmp, target);
        errno = code;
        return false;
    }
    if (existed) ::chmod(target.c_str(), st.st_mode & 07777);
    return true;
}

// The working file itself chosen as a document: opening it would delete it
// before the copy, saving onto it would make the working file the document.
bool bFunRefuseWorkingFile(TFGlowna* main, const std::string& path) {
    std::string tmp = main->objFunction.strFunGetTmpFilePath();
    struct stat a, b;
    if (tmp.empty() || ::stat(path.c_str(), &a) != 0 || ::stat(tmp.c_str(), &b) != 0) return false;
    if (a.st_dev != b.st_dev || a.st_ino != b.st_ino) return false;
    platform::showError(W("Wybrany plik jest plikiem roboczym programu:\n") + textcodec::utf8ToWide(path) +
                        W("\n\nProszę wybrać inny plik."));
    return true;
}

bool bFunRefuseSaveTarget(TFGlowna* main, const std::string& path) {
    if (bFunRefuseWorkingFile(main, path)) return true;
    std::string why = linkRefusal(path);
    if (why.empty()) return false;
    platform::showError(W(why.c_str()) + textcodec::utf8ToWide(path) + W("\n\nDane nie zostały zapisane."));
    return true;
}

namespace {

// The chosen file must be a regular file that reads as an SQLite database (an
// empty file is an empty document). Opened without blocking, so a FIFO is
// refused instead of waited on. False with the message in ossError.
bool checkDocumentFile(classFunction& f, const std::string& path) {
    std::ostringstream msg;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOCTTY);
    struct stat st;
    char header[16] = {};
    ssize_t got = 0;
    int code = 0;
    bool regular = false;
    if (fd < 0) {
        code = errno;
    } else {
        regular = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
        if (regular && st.st_size > 0) {
            do got = ::pread(fd, header, sizeof header, 0);
            while (got < 0 && errno == EINTR);
            if (got < 0) code = errno;
        }
        ::close(fd);
    }
    if (code != 0) {
        msg << A("Nie można odczytać pliku:\n") << P(path) << A("\nKod błędu: ") << code;
    } else if (!regular) {
        msg << A("Wybrany plik nie jest zwykłym plikiem:\n") << P(path);
    } else if (st.st_size > 0 &&
               (got != ssize_t(sizeof header) || std::memcmp(header, "SQLite format 3", sizeof header) != 0)) {
        msg << A("Wybrany plik nie jest plikiem zaświadczeń lub jest uszkodzony:\n") << P(path);
    } else {
        return true;
    }
    msg << A("\n\nDane świadectw nie zostały wczytane.");
    f.vFunSetError(msg.str(), "bFunWczytajPlikSwiadectw()");
    return false;
}

}  // namespace

bool bFunReadableDatabase(const std::string& path) {
    CppSQLite3DB db;
    try {
        db.OpenFile(path);
        db.RunScalar("select count(*) from sqlite_master");
        db.CloseFile();
        return true;
    } catch (CppSQLite3Exception&) {
        if (db.IsOpen()) db.CloseFile();
        return false;
    }
}

// On false nothing has changed: the working file is replaced only by a
// complete copy of a readable document.
bool bFunWczytajPlikSwiadectw(TFGlowna* main, std::string path) {
    classFunction& f = main->objFunction;
    if (!checkDocumentFile(f, path)) {
        platform::dialogs().message(f.wstrFunStreamToWide(f.ossError), W("Błąd"), platform::Icon::Error,
                                    platform::Buttons::Ok);
        return false;
    }
    std::string tmp = f.strFunGetTmpFilePath();
    // No journal of an earlier working file may meet the new one.
    if (!tmp.empty() && !filesys::removeSideFiles(tmp)) {
        int code = errno;
        std::ostringstream msg;
        msg << A("Błąd podczas próby kasowania pliku\n") << P(tmp) << A("-journal\nKod błędu: ") << code;
        report(main, msg.str(), "bFunWczytajPlikSwiadectw()", W("Błąd"), platform::Icon::Error);
        return false;
    }
    if (tmp.empty() || !filesys::copyFileAtomic(path, tmp, false, bFunReadableDatabase)) {
        int code = tmp.empty() ? ENOENT : errno;
        std::ostringstream msg;
        if (code == ECANCELED)
            msg << A("Wybrany plik nie jest plikiem zaświadczeń lub jest uszkodzony:\n") << P(path);
        else
            msg << A("Błąd kopiowania pliku\nz :") << P(path) << A("\ndo :") << P(tmp) << A("\nKod błędu: ") << code;
        msg << A("\nDane świadectw nie zostały wczytane.");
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
    // The working file is now a copy of the document: nothing is unsaved.
    main->bModified = false;
    bFunRefreshStudentsList(main);
    return true;
}

bool bFunZapiszIstniejacyPlikSwiadectw(TFGlowna* main) {
    classFunction& f = main->objFunction;
    std::string path = main->StatusText().toStdString();
    std::string tmp = f.strFunGetTmpFilePath();
    if (bFunRefuseSaveTarget(main, path)) return false;
    if (!bFunWriteDocumentFile(tmp, path)) {
        int code = errno;
        std::ostringstream msg;
        msg << A("Błąd kopiowania pliku z\n") << P(tmp) << A("\ndo:\n") << P(path) << A("\nKod błędu: ") << code
            << A("\n\nDane nie zostały zapisane.");
        report(main, msg.str(), "bFunZapiszIstniejacyPlikSwiadectw()", W("Błąd"), platform::Icon::Error);
        return false;
    }
    main->bModified = false;
    return true;
}

bool bFunZapiszNowyPlikSwiadectw(TFGlowna* main) {
    classFunction& f = main->objFunction;
    std::string tmp = f.strFunGetTmpFilePath();
    std::string target = main->strFunChooseFile(true, W("Zapisz"), kDocFilter, L"sqwel", main->strDocumentFileName);
    if (target.empty() || bFunRefuseSaveTarget(main, target)) return false;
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
    if (tmp.empty() || !bFunWriteDocumentFile(tmp, target)) {
        int code = tmp.empty() ? ENOENT : errno;
        std::ostringstream msg;
        msg << A("Funkcja: vFunZapiszNowyPlikSwiadectw()\n\n") << A("Błąd podczas próby kopiowania pliku\nz\n")
            << P(tmp) << A("\ndo\n") << P(target) << A("\nKod błędu: ") << code << A("\n\nDane nie zostały zapisane.");
        report(main, msg.str(), "bFunZapiszNowyPlikSwiadectw()", W("Atrybuty"), platform::Icon::Warning);
        return false;
    }
    main->SetStatusText(QString::fromStdString(target));
    main->bModified = false;
    return true;
}

void vFunNewDocument(TFGlowna* main) {
    // A working file that stays would come back in the next save: the
    // document stays as it was, and the user is told why.
    classFunction& f = main->objFunction;
    if (!f.bFunDeleteTmpFile()) {
        platform::dialogs().message(f.wstrFunStreamToWide(f.ossError), W("Błąd"), platform::Icon::Error,
                                    platform::Buttons::Ok);
        return;
    }
    main->TreeView->clear();
    main->listStudents.clear();
    main->SetStatusText("");
    // The old changes were saved or given up; the new document holds none.
    main->bModified = false;
    app::FormSet& forms = app::dataForms();
    for (auto& c : forms.cert)
        if (c.clear) c.clear();
    if (forms.learner.clear) forms.learner.clear();
    vFunDrawCertificate(main, forms.cert[0].form(), false, 0, 1);
}

// --- commands ---------------------------------------------------------------------------------

std::string TFGlowna::strFunChooseFile(bool save, const std::wstring& title, const std::wstring& filter,
                                       const std::wstring& defaultExt, const std::wstring& fileName) {
    std::string folder = filesys::dirName(StatusText().toStdString());
    if (!filesys::dirExists(folder)) folder = strLastDialogFolder;
    if (!filesys::dirExists(folder)) folder = platform::documentsFolder();
    platform::FileDialogRequest request{title, filter, defaultExt, fileName.substr(fileName.find_last_of(L'/') + 1),
                                        folder};
    std::string chosen = save ? platform::dialogs().saveFile(request) : platform::dialogs().openFile(request);
    if (!chosen.empty()) strLastDialogFolder = filesys::dirName(chosen);
    return chosen;
}

bool TFGlowna::bFunSave() {
    std::string path = StatusText().toStdString();
    return (!path.empty() && filesys::fileExists(path)) ? bFunZapiszIstniejacyPlikSwiadectw(this)
                                                        : bFunZapiszNowyPlikSwiadectw(this);
}

void TFGlowna::Zapisz1Click() { bFunSave(); }

void TFGlowna::Zapiszjako1Click() { bFunZapiszNowyPlikSwiadectw(this); }

// The save question; false unless the changes were saved or the user
// explicitly answered "Nie": no other answer throws them away.
bool TFGlowna::bFunAskAndSave(const std::wstring& caption, platform::Icon icon) {
    if (!bModified) return true;
    switch (platform::dialogs().message(W("Czy chcesz zapisać zmiany ?"), caption, icon, platform::Buttons::YesNo)) {
        case platform::Answer::No: return true;
        case platform::Answer::Yes: return bFunSave();
        default: return false;
    }
}

void TFGlowna::NowyPlikToolButtonClick() {
    if (!bFunAskAndSave(W("Edycja"), platform::Icon::Question)) return;
    vFunNewDocument(this);
}

void TFGlowna::OtworzPlikToolButtonClick() {
    // A save that was asked for and failed stops the open: the changes stay.
    if (!bFunAskAndSave(L"", platform::Icon::None)) return;
    std::string path = strFunChooseFile(false, W("Wczytaj plik"), kDocFilter, L"sqwel", strOpenFileName);
    if (path.empty() || bFunRefuseWorkingFile(this, path)) return;
    strOpenFileName = textcodec::utf8ToWide(path);
    // A file that cannot be opened leaves the open document as it was.
    if (bFunWczytajPlikSwiadectw(this, path)) SetStatusText(QString::fromStdString(path));
}

std::string strFunImportStagingPath(const std::string& tmpPath) { return tmpPath + ".import"; }

namespace {

// The learner groups of the imported file that were read as another learner's
// lines: the user is told which, and where they went, since the tree cannot
// show learners that were never read.
void warnHiddenGroups(classFunction& f, const std::string& source, const structHiddenGroups& hidden) {
    if (hidden.count() == 0) return;
    std::ostringstream msg;
    msg << A("Plik\n") << P(source)
        << A("\nwygląda na uszkodzony. Niektóre grupy danych słuchaczy nie zostały odczytane jako osobni "
             "słuchacze, a ich wiersze odczytano jako dane innego słuchacza.\n");
    long owner = 0;
    for (const structHiddenGroup& h : hidden.named()) {
        if (h.owner.line != owner) {
            owner = h.owner.line;
            msg << A("\nGrupy odczytane jako dane słuchacza z wiersza ") << owner << ": " << h.owner.description
                << "\n";
        }
        msg << A("  wiersz ") << h.group.line << ": " << h.group.description << "\n";
    }
    if (hidden.count() > hidden.named().size())
        msg << A("\nLiczba dalszych takich grup: ") << hidden.count() - hidden.named().size() << "\n";
    msg << A("\nSam plik nie został zmieniony.");
    platform::showWarning(f.wstrFunStreamToWide(msg), W("Import"));
}

// The staging file goes with the import however it ends, an exception included.
struct StagingFile {
    const std::string& path;
    ~StagingFile() { filesys::removeWithSideFiles(path); }
};

}  // namespace

void TFGlowna::Importuj1Click() {
    if (!bFunAskAndSave(L"", platform::Icon::None)) return;
    std::string source = strFunChooseFile(false, W("Import danych"), L"Za\u015bwiadczenia(*.wel)|*.wel", L"wel", L"");
    if (source.empty()) return;
    std::string tmp = objFunction.strFunGetTmpFilePath();
    if (tmp.empty()) {
        platform::showError(objFunction.wstrFunStreamToWide(objFunction.ossError));
        return;
    }
    // The import writes a file of its own; the working file is replaced only
    // by a complete import.
    std::string staging = strFunImportStagingPath(tmp);
    bool ok;
    structHiddenGroups hidden;
    {
        // Nothing else may touch the working file until it is replaced.
        platform::StoreBusyGuard busy;
        filesys::removeWithSideFiles(staging);
        const StagingFile made{staging};
        {
            // The import window comes up only when the import lasts long enough to need it.
            platform::ProgressWindowScope importing(FSQLImport);
            ok = app::documentStore().importDataFromFile(objFunction, staging, source, &hidden);
        }
        // A file without learner groups imports as an empty document.
        if (ok && !filesys::fileExists(staging)) {
            int fd = ::open(staging.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            if (fd >= 0) ::close(fd);
        }
        // No journal of the old working file may meet the imported one.
        if (ok) filesys::removeSideFiles(tmp);
        if (ok && ::rename(staging.c_str(), tmp.c_str()) != 0) {
            int code = errno;
            std::ostringstream msg;
            msg << A("Błąd podczas próby kopiowania pliku\nz\n") << P(staging) << A("\ndo\n") << P(tmp)
                << A("\nKod błędu: ") << code;
            objFunction.vFunSetError(msg.str(), "Importuj1Click()");
            ok = false;
        }
    }
    if (!ok) {
        platform::showError(objFunction.wstrFunStreamToWide(objFunction.ossError));
        warnHiddenGroups(objFunction, source, hidden);
        return;
    }
    ::chmod(tmp.c_str(), 0600);
    // The imported learners are a new document, not yet saved anywhere.
    SetStatusText("");
    bModified = true;
    bFunRefreshStudentsList(this);
    warnHiddenGroups(objFunction, source, hidden);
}

bool TFGlowna::FormClose() {
    if (bCloseWithoutAsking) return true;
    bool unsaved = !bFunAskAndSave(L"", platform::Icon::None);
    if (unsaved) platform::showWarning(W("Zmiany nie zostały zapisane."), W("Koniec"));
    if (platform::dialogs().message(W("Czy na pewno chcesz zakończyć pracę ?"), W("Koniec"), platform::Icon::Question,
                                    platform::Buttons::YesNo) != platform::Answer::Yes)
        return false;
    vFunEndWorkingFile(unsaved);
    return true;
}

void TFGlowna::vFunEndWorkingFile(bool unsaved) {
    if (!unsaved) {
        objFunction.bFunDeleteTmpFile();
        return;
    }
    // The user chose this end: the changes are put where the backup list shows
    // them, under a name that says so, and the user is told where. Should the
    // move fail, the file waits under a name of its own for the next start,
    // and the message says so.
    KeptCopy kept;
    if (bFunKeepTmpFile(this, KeptWork::UnsavedEnd, kept) && !kept.path.empty()) vFunAnnounceKeptCopy(this, kept);
}

void TFGlowna::vFunEndForInstaller() {
    bCloseWithoutAsking = true;
    vFunEndWorkingFile(bModified);
}

// --- calibration export and import --------------------------------------------------------------
// The layout store checks and copies the file and reports its own failures.

void TFGlowna::Eksportujustawieniakalibracji1Click() {
    std::string target = strFunChooseFile(true, W("Zapisz plik kalibracji"), kCalibFilter, L"sqset", strCalibFileName);
    if (target.empty()) return;
    strCalibFileName = textcodec::utf8ToWide(target);
    app::calibExport(objFunction, target);
}

void TFGlowna::Importujustawieniakalibracji1Click() {
    std::string source = strFunChooseFile(false, W("Wczytaj plik kalibracji"), kCalibFilter, L"sqset", L"");
    if (source.empty()) return;
    app::calibImport(objFunction, source);
}
