// Start-up of the main window and the program: forms created once in their
// order, the data folder installed, the caption, the one-time notice, the
// option boxes, the crash leftover and the calibration upgrade.
#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QLibraryInfo>
#include <QTranslator>
#include <QTreeWidget>

#include <cerrno>
#include <ctime>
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

// A kept working file is named by its time with a suffix that says why it
// was kept, so the pruning of the periodic copies never takes it; the backup
// list shows it.
std::string keptName(const std::tm& t, int n, KeptWork why) {
    char name[64];
    std::snprintf(name, sizeof name, "%d-%02d-%02d_%02d%02d%02d_%s", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec, why == KeptWork::Crash ? "awaria" : "niezapisane");
    return std::string(name) + (n > 1 ? "_" + std::to_string(n) : std::string()) + ".sqwel";
}

bool hasSideFile(const std::string& path) {
    struct stat st;
    for (const char* side : filesys::kSqliteSideFiles)
        if (::lstat((path + side).c_str(), &st) == 0) return true;
    return false;
}

}  // namespace

bool bFunRescueTmpFile(TFGlowna* main, std::string* keptPath) {
    return bFunKeepTmpFile(main, KeptWork::Crash, keptPath);
}

bool bFunKeepTmpFile(TFGlowna* main, KeptWork why, std::string* keptPath) {
    classFunction& f = main->objFunction;
    if (keptPath) keptPath->clear();
    std::string tmp = f.strFunGetTmpFilePath();
    if (tmp.empty()) return true;
    // A journal without its file belongs to nothing; kept, it would be played
    // back into the next working file.
    if (!filesys::fileExists(tmp)) {
        filesys::removeSideFiles(tmp);
        return true;
    }
    std::string dir = f.strFunGetMainDirPath() + "/backup";
    std::ostringstream msg;
    if (!f.bFunCreateDirWithAccess(dir)) {
        msg << f.ossError.str() << "\n\n";
    } else {
        // SQLite rolls a hot journal back on the way. A journal that is still
        // there then never reached the file (killed before it was flushed)
        // and holds nothing to keep; a journal beside a file SQLite cannot
        // read may still be needed, so that file is left where it is.
        bool readable = bFunReadableDatabase(tmp);
        if (readable && !filesys::removeSideFiles(tmp)) {
            int code = errno;
            msg << A("Błąd podczas próby kasowania pliku\n") << textcodec::pathText(tmp) << A("-journal\nKod błędu: ")
                << code << "\n\n";
        } else if (!readable && hasSideFile(tmp)) {
            msg << A(why == KeptWork::Crash ? "Plik roboczy poprzedniej sesji nie daje się odczytać:\n"
                                             : "Plik roboczy nie daje się odczytać:\n")
                << textcodec::pathText(tmp) << "\n\n";
        } else {
            std::time_t now = std::time(nullptr);
            std::tm t{};
            localtime_r(&now, &t);
            std::string target;
            int code = EEXIST;
            for (int n = 1; n < 1000 && code == EEXIST; ++n) {
                target = dir + "/" + keptName(t, n, why);
                code = filesys::moveWithoutReplacing(tmp, target) ? 0 : errno;
            }
            if (code == 0) {
                filesys::syncDir(dir);
                filesys::syncDir(filesys::dirName(tmp));
                if (keptPath) *keptPath = target;
                return true;
            }
            msg << A("Błąd podczas próby przeniesienia pliku roboczego\nz\n") << textcodec::pathText(tmp)
                << A("\ndo\n") << textcodec::pathText(target) << A("\nKod błędu: ") << code << "\n\n";
        }
    }
    if (why == KeptWork::Crash)
        // Working on it would mix the crashed session's learners into the next
        // document, and New would delete them.
        msg << A("Plik roboczy zawiera niezapisane dane poprzedniej sesji i pozostaje na miejscu:\n")
            << textcodec::pathText(tmp) << A("\n\nProgram zostanie zamknięty.");
    else
        msg << A("Niezapisane zmiany pozostają w pliku roboczym:\n") << textcodec::pathText(tmp)
            << A("\n\nPrzy następnym uruchomieniu program przeniesie go do katalogu kopii zapasowych.");
    f.vFunSetError(msg.str(), why == KeptWork::Crash ? "bFunRescueTmpFile()" : "bFunKeepTmpFile()");
    platform::showError(f.wstrFunStreamToWide(f.ossError));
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
    std::string kept;
    if (!bFunRescueTmpFile(main, &kept)) {
        main->bCloseWithoutAsking = true;
        main->close();
        return false;
    }
    vFunRemoveLeftovers(main);
    if (!kept.empty()) vFunAnnounceKeptCopy(main, kept, KeptWork::Crash);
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
