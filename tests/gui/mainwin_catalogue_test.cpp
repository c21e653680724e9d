// Start-up installation from the file catalogue, and the two progress windows.
#include <sys/stat.h>
#include <unistd.h>

#include <QApplication>
#include <QLabel>
#include <QProgressBar>

#include <functional>

#include "maintenance/SQLImportUnit.h"
#include "maintenance/WaitUnit.h"
#include "support/TestEnv.h"

using namespace testenv;

namespace {

// Builds the process's one QApplication on the first call and returns it on every later call; the
// progress window tests call it before creating any widget.
QApplication& app() {
    static int argc = 1;
    static char* argv[] = {(char*)"t", nullptr};
    // Never destroyed: Qt's input devices outlive a static application object.
    static QApplication* a = new QApplication(argc, argv);
    return *a;
}

// Permission bits of path, or -1 when stat fails, so a missing path never equals an expected mode
// such as 0700.
int modeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

// Fixture with a fake program folder holding an ustawienia subfolder, where makeCatalogue places
// the pliki_kat.sqset catalogue that bFunCheckFilesDirIn reads from the folder it is given.
class CatalogueTest : public DataFolderTest {
protected:
    std::string programDir;

    void SetUp() override {
        programDir = home.path("prog");
        ::mkdir(programDir.c_str(), 0700);
        ::mkdir((programDir + "/ustawienia").c_str(), 0700);
    }

    // A catalogue in the fake program folder made of the given statements.
    void makeCatalogue(const std::string& sql) {
        // All statements go through one ExecuteStatement call, so the semicolon-separated table
        // definitions and inserts are built together.
        CppSQLite3DB db;
        db.OpenFile(programDir + "/ustawienia/pliki_kat.sqset");
        db.ExecuteStatement(sql);
        db.CloseFile();
    }
    // ossError holds the library's error text; it is printed beside a failed assertion and
    // compared in the failure cases.
    std::string error() { return fn.ossError.str(); }
};

// Runs the install against the staged program folder, checking modes, copied contents and two
// setting values from the installed settings file.
TEST_F(CatalogueTest, ShippedCatalogueInstallsSettingsCalibrationAndFolders) {
    ASSERT_TRUE(fn.bFunCheckFilesDirIn(WEL_STAGE_DIR)) << error();
    std::string d = dataDir();
    EXPECT_EQ(modeOf(d), 0700);
    for (const char* dir : {"tmp", "ustawienia", "backup", "aktualizacja"}) EXPECT_EQ(modeOf(d + "/" + dir), 0700) << dir;
    for (const char* f : {"ustawienia/ustawienia.sqset", "ustawienia/wel_kalibracja.sqset"}) {
        // The installed settings and calibration files equal the staged ones byte for byte and are
        // readable by the owner only.
        EXPECT_EQ(readFile(d + "/" + f), readFile(stagedFile(f))) << f;
        EXPECT_EQ(modeOf(d + "/" + f), 0600) << f;
    }
    int alert = 0, tmpl = 0;
    ASSERT_TRUE(fn.bFunSqlGetSettingsValue("import_alert", &alert));
    ASSERT_TRUE(fn.bFunSqlGetSettingsValue("create_school_data_template", &tmpl));
    EXPECT_EQ(alert, 1);
    EXPECT_EQ(tmpl, 1);

    // The user's settings are installed once and then left alone.
    ASSERT_TRUE(fn.bFunSqlSettingWriteValue("import_alert", 0));
    // After the user changes a setting, a second install must not overwrite the settings file, so
    // its bytes are compared before and after.
    std::string mine = readFile(d + "/ustawienia/ustawienia.sqset");
    ASSERT_TRUE(fn.bFunCheckFilesDirIn(WEL_STAGE_DIR)) << error();
    EXPECT_EQ(readFile(d + "/ustawienia/ustawienia.sqset"), mine);
}

TEST_F(CatalogueTest, FlagsBackslashesAndApostrophes) {
    writeFile(programDir + "/ustawienia/a.txt", "new a");
    writeFile(programDir + "/ustawienia/b'x.txt", "new b");
    // The dir table holds a NULL and an empty name, which must be passed over without failing; the
    // files table uses a backslash separator and, in SQL, a doubled quote for the apostrophe.
    makeCatalogue(
        "create table `dir`(name TEXT);"
        "insert into `dir` values('ustawienia'), (NULL), ('');"
        "create table `files`(name TEXT, `update` INTEGER);"
        "insert into `files` values('ustawienia\\a.txt', 1), ('ustawienia/b''x.txt', 0);");
    std::string d = dataDir();
    ::mkdir((d + "/ustawienia").c_str(), 0700);
    writeFile(d + "/ustawienia/a.txt", "old a");
    writeFile(d + "/ustawienia/b'x.txt", "user b");
    ASSERT_TRUE(fn.bFunCheckFilesDirIn(programDir)) << error();
    EXPECT_EQ(readFile(d + "/ustawienia/a.txt"), "new a");        // flag 1: replaced at every start
    EXPECT_EQ(readFile(d + "/ustawienia/b'x.txt"), "user b");     // flag 0: the user's copy stays
    ASSERT_TRUE(fn.bFunCheckFilesDirIn(programDir)) << error();
    // Every row handled is marked in the working copy only.
    CppSQLite3DB db;
    db.OpenFile(d + "/tmp/pliki_kat.sqset");
    // The count of 2 covers both rows, including the one shipped with flag 1, after the second
    // run.
    EXPECT_EQ(db.RunScalar("select count(*) from `files` where `update`='0'"), 2);
    db.CloseFile();
    CppSQLite3DB shipped;
    shipped.OpenFile(programDir + "/ustawienia/pliki_kat.sqset");
    // The shipped catalogue still holds 1 for a.txt, so the replacement repeats at each start.
    EXPECT_EQ(shipped.RunScalar("select `update` from `files` where name like '%a.txt'"), 1);
    shipped.CloseFile();
}

TEST_F(CatalogueTest, AFlaggedFileIsRewrittenOnlyWhenTheCopyWouldChangeIt) {
    const std::string shipped = "shipped picture";
    ::mkdir((programDir + "/grafika").c_str(), 0700);
    writeFile(programDir + "/grafika/p.bmp", shipped);
    makeCatalogue(
        "create table `dir`(name TEXT); insert into `dir` values('grafika');"
        "create table `files`(name TEXT, `update` INTEGER); insert into `files` values('grafika/p.bmp', 1);");
    const std::string d = dataDir();
    ::mkdir((d + "/grafika").c_str(), 0700);
    const std::string target = d + "/grafika/p.bmp";
    const std::string elsewhere = home.path("elsewhere.bmp");
    // Writes the target with the given bytes and then sets its mode.
    auto own = [&](const std::string& data, int mode) {
        writeFile(target, data);
        ::chmod(target.c_str(), mode);
    };
    // kept states whether the target must be left as it was; in every case it ends as a regular
    // 0600 file with the shipped bytes.
    struct Case {
        const char* what;
        std::function<void()> make;
        bool kept;
    } cases[] = {
        {"identical", [&] { own(shipped, 0600); }, true},
        {"same size, other bytes", [&] { own("shipped pictur!", 0600); }, false},
        {"longer", [&] { own(shipped + "!", 0600); }, false},
        {"empty", [&] { own("", 0600); }, false},
        {"missing", [] {}, false},
        {"identical with other rights", [&] { own(shipped, 0644); }, false},
        {"a link to an identical file",
         [&] {
             // The target becomes a symbolic link to an identical 0600 file elsewhere; the run
             // must replace the link, not write through it, so elsewhere keeps its bytes.
             writeFile(elsewhere, shipped);
             ::chmod(elsewhere.c_str(), 0600);
             ASSERT_EQ(::symlink(elsewhere.c_str(), target.c_str()), 0);
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ::unlink(target.c_str());
        c.make();
        // Backdated so that any rewrite during the run yields a stamp different from before.
        if (exists(target)) backdate(target);
        const FileStamp before = stampOf(target);
        ASSERT_TRUE(fn.bFunCheckFilesDirIn(programDir)) << error();
        // Only the identical regular 0600 file keeps its stamp; each other case, including a mode
        // of 0644, is rewritten.
        EXPECT_EQ(stampOf(target) == before, c.kept);
        struct stat st;
        // lstat rather than stat, so a link left in place fails the regular-file check.
        ASSERT_EQ(::lstat(target.c_str(), &st), 0);
        EXPECT_TRUE(S_ISREG(st.st_mode));
        EXPECT_EQ(int(st.st_mode & 07777), 0600);
        EXPECT_EQ(readFile(target), shipped);
    }
    EXPECT_EQ(readFile(elsewhere), shipped);
}

TEST_F(CatalogueTest, FailuresReportTheirText) {
    const std::string head = A("Błąd podczas próby sprawdzenia wymaganych plików / katalogów.\n");
    const std::string badPath = head + A("Niedozwolona ścieżka w katalogu plików: ");
    // expected is compared with the start of ossError only; logTag is the text before the first
    // '|' of the newest log row.
    struct Case {
        const char* what;
        std::string sql;
        std::string expected;  // start of ossError
        const char* logTag;
    } cases[] = {
        {"absolute folder", "create table `dir`(name TEXT); insert into `dir` values('/etc/x');"
                            "create table `files`(name TEXT, `update` INTEGER);",
         badPath + "/etc/x", "bFunCheckFilesDir()"},
        {"parent folder", "create table `dir`(name TEXT); insert into `dir` values('a\\..\\..\\x');"
                          "create table `files`(name TEXT, `update` INTEGER);",
         badPath + "a\\..\\..\\x", "bFunCheckFilesDir()"},
        {"parent file", "create table `dir`(name TEXT);"
                        "create table `files`(name TEXT, `update` INTEGER); insert into `files` values('../x', 1);",
         badPath + "../x", "bFunCheckFilesDir()"},
        {"no dir table", "create table `files`(name TEXT, `update` INTEGER);",
         "Sql exception: SQLITE_ERROR\nQuery:\nselect * from `dir`", "bFunCheckFilesDir()"},
        {"no update column", "create table `dir`(name TEXT); create table `files`(name TEXT);"
                             "insert into `files` values('x');",
         "Sql exception: CPPSQLITE_ERROR\nQuery:\nselect * from `files`", "bFunCheckFilesDir()"},
        {"missing source", "create table `dir`(name TEXT); create table `files`(name TEXT, `update` INTEGER);"
                           "insert into `files` values('nie_ma.txt', 0);",
         A("Błąd podczas kopiowania pliku."), "bFunCopyFile()"},
        {"nested folder without parent", "create table `dir`(name TEXT); insert into `dir` values('a/b');"
                                         "create table `files`(name TEXT, `update` INTEGER);",
         A("Błąd podczas tworzenia katalogu:"), "strFunGetMainDirPath()"},
    };
    // Each case replaces the catalogue, clears ossError and expects the install to fail with that
    // text and log tag.
    for (const Case& c : cases) {
        ::unlink((programDir + "/ustawienia/pliki_kat.sqset").c_str());
        makeCatalogue(c.sql);
        fn.ossError.str("");
        EXPECT_FALSE(fn.bFunCheckFilesDirIn(programDir)) << c.what;
        EXPECT_EQ(error().substr(0, c.expected.size()), c.expected) << c.what << ": " << error();
        auto rows = logRows();
        ASSERT_FALSE(rows.empty()) << c.what;
        EXPECT_EQ(rows.back().substr(0, rows.back().find('|')), c.logTag) << c.what;
    }
    // No case may create a file outside the data folder through a parent segment.
    EXPECT_FALSE(exists(dataDir() + "/../x"));
}

// With no catalogue the install fails, names the catalogue file in its error and creates no
// ustawienia folder in the data folder.
TEST_F(CatalogueTest, MissingCatalogueStopsStartUp) {
    EXPECT_FALSE(fn.bFunCheckFilesDirIn(programDir));
    EXPECT_NE(error().find("pliki_kat.sqset"), std::string::npos);
    EXPECT_FALSE(exists(dataDir() + "/ustawienia"));
}

TEST(ProgressWindows, BarsFollowTheStoreAndRepaintWithoutEventLoop) {
    app();
    TFWait wait;
    // WaitProgress drives the bar of the TFWait window; 318 steps after setRange(0, 318) end at
    // its maximum without the event loop running.
    WaitProgress wp(&wait);
    wait.show();
    wp.setRange(0, 318);
    for (int i = 0; i < 318; ++i) wp.step();
    EXPECT_EQ(wait.ProgressBar->maximum(), 318);
    EXPECT_EQ(wp.position(), 318);
    EXPECT_TRUE(wait.windowFlags() & Qt::FramelessWindowHint);
    EXPECT_TRUE(wait.windowFlags() & Qt::WindowStaysOnTopHint);
    EXPECT_EQ(wait.size(), QSize(186, 51));

    TFSQLImport imp;
    ImportProgress ip(&imp);
    // A converts the UTF-8 literal to the library's string form; the label must show the same
    // characters, Polish letters included.
    ip.setLabel(A("importuje świadectwa dla PESEL1"));
    ip.setRange(0, 5);
    ip.step();
    EXPECT_EQ(imp.InfoLabel->text(), QString::fromUtf8("importuje świadectwa dla PESEL1"));
    // One step after setRange(0, 5) puts the bar at 1.
    EXPECT_EQ(imp.ProgressBar->value(), 1);
    EXPECT_EQ(imp.windowTitle(), QString::fromUtf8("Import danych"));
}

TEST(ProgressWindows, ImportOperationShowsTheTableNameAsItsCharacters) {
    app();
    TFSQLImport imp;
    ImportProgress ip(&imp);
    // The table is named after a number read from the imported file.
    const QString text = QString::fromUtf8("importuje świadectwa dla PESEL<b>9</b><a href=\"file:///\">x</a>");
    ip.setLabel(A(text.toUtf8().constData()));
    ip.setRange(0, 1);
    ip.step();
    EXPECT_EQ(imp.InfoLabel->text(), text);
    // Plain text format shows the tags as ordinary characters and makes no link.
    EXPECT_EQ(imp.InfoLabel->textFormat(), Qt::PlainText);
    // Drawn whole: as wide as all its characters, tags included.
    EXPECT_GE(imp.InfoLabel->sizeHint().width(), imp.InfoLabel->fontMetrics().horizontalAdvance(text));
}

}  // namespace
