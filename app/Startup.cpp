// Start-up of the main window and the program: forms created once in their
// order, the data folder installed, the caption, the one-time notice, the
// option boxes, the crash leftover and the calibration upgrade.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLibraryInfo>
#include <QTranslator>
#include <QTreeWidget>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/Application.h"
#include "app/DataForms.h"
#include "app/FirstPaint.h"
#include "app/GlownaUnit.h"
#include "forms/FormServices.h"
#include "maintenance/AktualizacjaUnit.h"
#include "maintenance/BackupFilesUnit.h"
#include "maintenance/LogiUnit.h"
#include "maintenance/OProgramieUnit.h"
#include "maintenance/SQLImportUnit.h"
#include "maintenance/WaitUnit.h"
#include "platform/core/Dialogs.h"
#include "platform/qt/QtDialogs.h"
#include "render/PrintSystem.h"
#include "render/Renderer.h"
#include "storage/FileSys.h"
#include "storage/TextCodec.h"

namespace {
std::wstring W(const char* utf8) { return textcodec::utf8ToWide(utf8); }
std::string A(const char* utf8) { return textcodec::ansi(utf8); }
}  // namespace

void vFunSetCaption(TFGlowna* main) {
    std::ostringstream caption;
    caption << A("Drukowanie zaświadczeń, wersja: ") << iVersionMajor << "." << iVersionMinor << "." << iVersionBuild;
    main->setWindowTitle(QString::fromStdWString(main->objFunction.wstrFunStreamToWide(caption)));
}

namespace {

// A name of a numbered family: head, then nothing for the first and "_<n>"
// for the n-th, then tail.
struct Numbered {
    std::string head, tail;
    std::string name(int n) const { return head + (n > 1 ? "_" + std::to_string(n) : std::string()) + tail; }
    // The number of a name of this family; 0 for any other name.
    int number(const std::string& name) const {
        if (name.size() < head.size() + tail.size() || name.compare(0, head.size(), head) != 0 ||
            name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
            return 0;
        std::string mid = name.substr(head.size(), name.size() - head.size() - tail.size());
        if (mid.empty()) return 1;
        if (mid.size() < 2 || mid.size() > 4 || mid[0] != '_' || mid[1] == '0' ||
            !std::all_of(mid.begin() + 1, mid.end(), [](char c) { return c >= '0' && c <= '9'; }))
            return 0;
        int n = std::stoi(mid.substr(1));
        return n > 1 ? n : 0;
    }
};

// A kept working file is named by its time with a suffix that says why it
// was kept, so the pruning of the periodic copies never takes it; the backup
// list shows it.
Numbered keptFamily(KeptWork why) {
    return {why == KeptWork::Crash ? "_awaria" : "_niezapisane", ".sqwel"};
}
const char kStampShape[] = "dddd-dd-dd_dddddd";

std::string keptName(const std::tm& t, int n, KeptWork why) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "%d-%02d-%02d_%02d%02d%02d", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec);
    return stamp + keptFamily(why).name(n);
}

// Why a copy of that name was kept; false for a name not of that naming.
bool keptKind(const std::string& name, KeptWork* why) {
    const size_t stamp = sizeof kStampShape - 1;
    if (name.size() < stamp) return false;
    for (size_t i = 0; i < stamp; ++i)
        if (kStampShape[i] == 'd' ? name[i] < '0' || name[i] > '9' : name[i] != kStampShape[i]) return false;
    for (KeptWork w : {KeptWork::Crash, KeptWork::UnsavedEnd})
        if (keptFamily(w).number(name.substr(stamp)) > 0) {
            *why = w;
            return true;
        }
    return false;
}

// A working file that an end with unsaved changes could not keep in the
// backup folder waits beside it under a name of its own
// ("data_tmp.niezapisane.sqtmp", then "_2" ...): the next start keeps it as
// such and never takes it for a crash's, and nothing else touches it.
Numbered asideFamily(const std::string& tmp) {
    std::string base = tmp.substr(tmp.find_last_of('/') + 1);
    size_t dot = base.rfind('.');
    if (dot == std::string::npos) dot = base.size();
    return {base.substr(0, dot) + ".niezapisane", base.substr(dot)};
}

std::string asideName(const std::string& tmp, int n) {
    return filesys::dirName(tmp) + "/" + asideFamily(tmp).name(n);
}

// The files set aside beside the working file, oldest first: the user's own
// regular files of that naming only.
std::vector<std::string> asideFiles(const std::string& tmp) {
    Numbered family = asideFamily(tmp);
    std::vector<std::pair<int, std::string>> found;
    if (DIR* d = ::opendir(filesys::dirName(tmp).c_str())) {
        while (dirent* e = ::readdir(d)) {
            int n = family.number(e->d_name);
            std::string path = filesys::dirName(tmp) + "/" + e->d_name;
            if (n > 0 && filesys::isOwnRegularFile(path)) found.emplace_back(n, path);
        }
        ::closedir(d);
    }
    std::sort(found.begin(), found.end());
    std::vector<std::string> out;
    for (auto& f : found) out.push_back(f.second);
    return out;
}

bool hasSideFile(const std::string& path) {
    struct stat st;
    for (const char* side : filesys::kSqliteSideFiles)
        if (::lstat((path + side).c_str(), &st) == 0) return true;
    return false;
}

bool sameFile(const struct stat& a, const struct stat& b) { return a.st_dev == b.st_dev && a.st_ino == b.st_ino; }

// A move that a kill cut between its two steps (where the file system has no
// rename that refuses to replace) leaves one file under two names. true when
// path is another name of a copy kept in backupDir (copy receives it, its
// kind by its name) or of a file set aside (copy left empty: that file has a
// turn of its own).
bool twinOf(const std::string& path, const std::string& backupDir, const std::vector<std::string>& aside,
            KeptCopy& copy) {
    struct stat st, other;
    if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_nlink < 2) return false;
    for (const std::string& a : aside)
        if (a != path && ::lstat(a.c_str(), &other) == 0 && sameFile(st, other)) {
            copy = KeptCopy{};
            return true;
        }
    DIR* d = ::opendir(backupDir.c_str());
    if (!d) return false;
    bool found = false;
    while (dirent* e = ::readdir(d)) {
        KeptWork why;
        if (!keptKind(e->d_name, &why) || ::fstatat(::dirfd(d), e->d_name, &other, AT_SYMLINK_NOFOLLOW) != 0 ||
            !S_ISREG(other.st_mode) || !sameFile(st, other))
            continue;
        copy = KeptCopy{backupDir + "/" + e->d_name, why};
        found = true;
        break;
    }
    ::closedir(d);
    return found;
}

// The cause of a failed removal or move of file in words, after its code:
// the folder the program may not write in, or else what keeps the file.
std::string causeText(int code, const std::string& folder, const std::string& file) {
    if ((code == EACCES || code == EPERM) && ::access(folder.c_str(), W_OK | X_OK) != 0)
        return A("\nProgram nie ma uprawnień do zapisu w katalogu:\n") + textcodec::pathText(folder);
    return A("\nOpis błędu: ") + A(filesys::removalFaultWords(code, file).c_str());
}

// Keeps the file at source in the backup folder as a copy of kind why,
// recovered through SQLite first. A copy that already is another name of it
// counts as kept: only source's name goes. False with the reason in msg when
// the file stays where it is.
bool keepInBackup(classFunction& f, const std::string& source, KeptWork why, const std::vector<std::string>& aside,
                  KeptCopy& kept, std::ostringstream& msg) {
    kept = KeptCopy{};
    // SQLite rolls a hot journal back on the way. A journal that is still
    // there then never reached the file (killed before it was flushed)
    // and holds nothing to keep; a journal beside a file SQLite cannot
    // read may still be needed, so that file is left where it is.
    bool readable = bFunReadableDatabase(source);
    if (readable && !filesys::removeSideFiles(source)) {
        int code = errno;
        msg << A("Błąd podczas próby kasowania pliku\n") << textcodec::pathText(source) << A("-journal\nKod błędu: ")
            << code << "\n\n";
        return false;
    }
    if (!readable && hasSideFile(source)) {
        msg << A(why == KeptWork::Crash ? "Plik roboczy poprzedniej sesji nie daje się odczytać:\n"
                                         : "Plik roboczy nie daje się odczytać:\n")
            << textcodec::pathText(source) << "\n\n";
        return false;
    }
    std::string dir = f.strFunGetMainDirPath() + "/backup";
    if (twinOf(source, dir, aside, kept)) {
        if (::unlink(source.c_str()) == 0) {
            filesys::syncDir(filesys::dirName(source));
            return true;
        }
        int code = errno;
        kept = KeptCopy{};
        msg << A("Błąd podczas próby kasowania pliku\n") << textcodec::pathText(source) << A("\nKod błędu: ") << code
            << causeText(code, filesys::dirName(source), source) << "\n\n";
        return false;
    }
    if (!f.bFunCreateDirWithAccess(dir)) {
        // Its message gives the cause in words already.
        msg << f.ossError.str() << "\n\n";
        return false;
    }
    std::time_t now = std::time(nullptr);
    std::tm t{};
    localtime_r(&now, &t);
    std::string target;
    int code = EEXIST;
    for (int n = 1; n < 1000 && code == EEXIST; ++n) {
        target = dir + "/" + keptName(t, n, why);
        code = filesys::moveWithoutReplacing(source, target) ? 0 : errno;
    }
    if (code == 0) {
        filesys::syncDir(dir);
        filesys::syncDir(filesys::dirName(source));
        kept = KeptCopy{target, why};
        return true;
    }
    msg << A("Błąd podczas próby przeniesienia pliku roboczego\nz\n") << textcodec::pathText(source)
        << A("\ndo\n") << textcodec::pathText(target) << A("\nKod błędu: ") << code
        << causeText(code, ::access(dir.c_str(), W_OK) == 0 ? filesys::dirName(source) : dir, source) << "\n\n";
    return false;
}

// Sets the working file aside under a name of its own; "" when it stays.
// Only a file without side files moves: never one without its journal.
std::string setAside(const std::string& tmp) {
    if (hasSideFile(tmp)) return "";
    for (int n = 1; n < 1000; ++n) {
        std::string aside = asideName(tmp, n);
        if (filesys::moveWithoutReplacing(tmp, aside)) {
            filesys::syncDir(filesys::dirName(tmp));
            return aside;
        }
        if (errno != EEXIST) break;
    }
    return "";
}

// Where unsaved changes wait for the next start: in a file set aside, or
// else in the working file itself.
std::string stayText(const std::string& path, bool aside) {
    return A(aside ? "Niezapisane zmiany pozostają w pliku:\n" : "Niezapisane zmiany pozostają w pliku roboczym:\n") +
           textcodec::pathText(path) +
           A("\n\nPrzy następnym uruchomieniu program przeniesie go do katalogu kopii zapasowych.");
}

void report(classFunction& f, const std::string& text, const char* tag) {
    f.vFunSetError(text, tag);
    platform::showError(f.wstrFunStreamToWide(f.ossError));
}

}  // namespace

bool bFunRescueTmpFile(TFGlowna* main, std::vector<KeptCopy>* kept) {
    classFunction& f = main->objFunction;
    if (kept) kept->clear();
    std::string tmp = f.strFunGetTmpFilePath();
    if (tmp.empty()) return true;
    std::vector<KeptCopy> found;
    auto note = [&](const KeptCopy& c) {
        for (const KeptCopy& k : found)
            if (k.path == c.path) return;
        if (!c.path.empty()) found.push_back(c);
    };
    // What ends with unsaved changes set aside goes first; one the backup
    // folder still does not take stays under its name, and the start goes
    // on: nothing works on that file.
    std::vector<std::string> aside = asideFiles(tmp);
    for (const std::string& file : aside) {
        KeptCopy c;
        std::ostringstream msg;
        if (keepInBackup(f, file, KeptWork::UnsavedEnd, aside, c, msg)) note(c);
        else report(f, msg.str() + stayText(file, true), "bFunRescueTmpFile()");
    }
    KeptCopy c;
    if (!bFunKeepTmpFile(main, KeptWork::Crash, c)) return false;
    note(c);
    if (kept) *kept = found;
    return true;
}

bool bFunKeepTmpFile(TFGlowna* main, KeptWork why, KeptCopy& kept) {
    classFunction& f = main->objFunction;
    kept = KeptCopy{};
    std::string tmp = f.strFunGetTmpFilePath();
    if (tmp.empty()) return true;
    // A journal without its file belongs to nothing; kept, it would be played
    // back into the next working file.
    if (!filesys::fileExists(tmp)) {
        filesys::removeSideFiles(tmp);
        return true;
    }
    std::ostringstream msg;
    if (keepInBackup(f, tmp, why, asideFiles(tmp), kept, msg)) return true;
    if (why == KeptWork::Crash) {
        // Working on it would mix the crashed session's learners into the next
        // document, and New would delete them.
        msg << A("Plik roboczy przerwanej sesji (wraz z ewentualnymi niezapisanymi zmianami) pozostaje na "
                 "miejscu:\n")
            << textcodec::pathText(tmp) << A("\n\nProgram zostanie zamknięty.");
    } else {
        std::string aside = setAside(tmp);
        msg << (aside.empty() ? stayText(tmp, false) : stayText(aside, true));
    }
    report(f, msg.str(), why == KeptWork::Crash ? "bFunRescueTmpFile()" : "bFunKeepTmpFile()");
    return false;
}

// Leftovers of operations a killed run never finished, each of the program's
// own naming: the import's staging file and the temporary copies beside the
// working file (an open) and the calibration file (a restore or an import).
void vFunRemoveLeftovers(TFGlowna* main) {
    classFunction& f = main->objFunction;
    std::string tmp = f.strFunGetTmpFilePath();
    if (!tmp.empty()) {
        filesys::removeOwnWithSideFiles(strFunImportStagingPath(tmp));
        filesys::removeStaleTemporaries(tmp);
    }
    std::string calib = f.strFunGetCalibFilePath(false);
    if (!calib.empty()) filesys::removeStaleTemporaries(calib);
}

bool vFunInitMainWindow(TFGlowna* main) {
    classFunction& f = main->objFunction;
    if (!f.bFunCheckFilesDirIn(main->strProgramDir)) {
        platform::showError(f.wstrFunStreamToWide(f.ossError));
        main->bCloseWithoutAsking = true;
        main->close();
        return false;
    }
    vFunSetCaption(main);
    int alert = 0;
    if (f.bFunSqlGetSettingsValue("import_alert", &alert) && alert != 0) {
        platform::dialogs().message(W("UWAGA !!!\n\nNastąpiła zmiana w plikach przechowujących dane. Stare pliki "
                                      "można wczytać poprzez funkcję import w menu plik."),
                                    L"", platform::Icon::Warning, platform::Buttons::Ok);
        f.bFunSqlSettingWriteValue("import_alert", 0);
    }
    const struct {
        const char* key;
        QCheckBox* box;
    } boxes[] = {{"strike_empty_fields", main->cbStrikeEmptyFields},
                 {"print_without_dots", main->cbPrintWithoutDots},
                 {"word_wrap", main->cbWordWrap}};
    for (const auto& b : boxes) {
        int value = 0;
        if (f.bFunSqlGetSettingsValue(b.key, &value)) b.box->setChecked(value != 0);
    }
    f.vFunCreatePageMetafiles();
    render::vFunShowPlainSheet(main);
    main->bCloseWithoutAsking = false;
    main->bModified = false;
    vFunUpdatePopupMenu(main);
    main->vFunEnableAddressCommands();
    std::vector<KeptCopy> kept;
    if (!bFunRescueTmpFile(main, &kept)) {
        main->bCloseWithoutAsking = true;
        main->close();
        return false;
    }
    vFunRemoveLeftovers(main);
    for (const KeptCopy& copy : kept) vFunAnnounceKeptCopy(main, copy);
    if (!app::calibCheckChanges(f, main->strProgramDir)) platform::showError(f.wstrFunStreamToWide(f.ossError));
    update::vFunStartUpdateCheck(main, 1);  // silent; the window does not wait for it
    return true;
}

namespace app {

InstanceLock::~InstanceLock() {
    if (fd >= 0) ::close(fd);
}

bool InstanceLock::acquire(const std::string& dataDir) {
    if (dataDir.empty()) return true;  // start-up then fails with its own message
    // A lock that cannot be taken for any reason counts as taken: a second
    // copy would move the first one's working file into the backup folder.
    code = 0;
    fd = ::open((dataDir + "/welminenia.lock").c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0) {
        code = errno ? errno : EIO;
        return false;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) return true;
    if (errno != EWOULDBLOCK) code = errno;
    ::close(fd);
    fd = -1;
    return false;
}

void createForms() {
    new TFGlowna;  // FGlowna: the first form, the main window
    // The update, print and calibration windows cost the start most of all
    // and are made on first use (formOnUse).
    FBackupFiles = new TFBackupFiles(FGlowna);
    createSchoolAndLearnerForms();
    FLogi = new TFLogi(FGlowna);
    FOProgramie = new TFOProgramie(FGlowna);
    FSQLImport = new TFSQLImport(FGlowna);
    FWait = new TFWait(FGlowna);
    createCertificateForms();

    static WaitProgress waitBar(FWait);
    static ImportProgress importBar(FSQLImport);
    platform::setWaitProgress(&waitBar);
    platform::setImportProgress(&importBar);
    forms::setLib(&FGlowna->objFunction);
    forms::saveStudentData = [] { return bFunSaveStudentData(FGlowna); };
    platform::setDialogParent(FGlowna);
}

bool openCommandLine(TFGlowna* main, const QString& text) {
    if (text.size() <= 5) return false;
    bool opened = false;
    std::string path = text.toStdString();
    if (filesys::fileExists(path)) opened = bFunWczytajPlikSwiadectw(main, path);
    main->SetStatusText(opened ? text : QString());
    return opened;
}

QString commandLineText(const QStringList& arguments) { return arguments.mid(1).join(' '); }

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (const std::exception& e) {
        showException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showException(QString());
    }
    return false;
}

void showException(const QString& text) {
    // The error box titled with the application's title, like every box through the dialog interface.
    platform::showError(text.toStdWString(), QApplication::applicationName().toStdWString());
}

bool installQtTranslations() {
    // Qt's own Polish texts, so standard buttons read "Tak", "Nie", "Anuluj".
    static QTranslator qtTexts;
    if (!qtTexts.load(QLocale(QLocale::Polish, QLocale::Poland), "qtbase", "_",
                      QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
        return false;
    return QCoreApplication::installTranslator(&qtTexts);
}

int runProgram(int argc, char** argv) {
    Application app(argc, argv);
    const render::SpoolFolderGuard spoolFolder;  // the spooled jobs go with the program, however it ends
    app.setApplicationName(QString::fromUtf8("Drukowanie zaświadczeń"));
    // The dialogs outlive the guard below: its handler shows the exception through them.
    static platform::QtDialogs dialogs;
    platform::setDialogs(&dialogs);
    int result = 0;
    try {
        installQtTranslations();

        classFunction probe;
        InstanceLock lock;
        std::string dataDir = probe.strFunGetMainDirPath();
        if (!lock.acquire(dataDir)) {
            if (lock.error() == 0)
                platform::showWarning(W("Program Drukowanie zaświadczeń jest już uruchomiony.\nDruga kopia programu "
                                        "zostanie zamknięta."),
                                      W("Drukowanie zaświadczeń"));
            else
                platform::showError(W("Nie można sprawdzić, czy program nie jest już uruchomiony:\nbrak dostępu do "
                                      "pliku blokady\n") +
                                        textcodec::utf8ToWide(dataDir + "/welminenia.lock") + W("\nKod błędu: ") +
                                        std::to_wstring(lock.error()) + W("\n\nProgram zostanie zamknięty."),
                                    W("Drukowanie zaświadczeń"));
            return 0;
        }
        render::removeLeftSpoolFolders();  // a killed run's jobs; a live copy's folder is locked and stays
        createForms();
        if (!vFunInitMainWindow(FGlowna)) return 0;
        openCommandLine(FGlowna, commandLineText(app.arguments()));
        reportFirstPaint(FGlowna);
        FGlowna->show();
        result = app.exec();
    } catch (const std::exception& e) {
        showException(QString::fromLocal8Bit(e.what()));
    } catch (...) {
        showException(QString());
    }
    return result;
}

}  // namespace app
