// Export and import of the user's calibration file.
#include <sys/stat.h>
#include <functional>
#include <unistd.h>

#include "layout_fixture.h"
#include "storage/FileSys.h"

namespace {

using namespace layouttest;
using platform::ScriptedDialogs;

// Every test starts from an empty calibration file with one Wel1 entry "mine". Its bytes are kept
// in `original`, so each test can check that the user's file is untouched byte for byte.
class CalibTransferTest : public LayoutTest {
protected:
    void SetUp() override {
        installEmptyCalibration();
        entry(userCalib(), "Wel1", "mine", 3, 33);
        original = testenv::readFile(userCalib());
    }
    std::string original;
    // Tests check that this folder holds only wel_kalibracja.sqset afterwards, so no copy,
    // temporary or journal file is left beside it.
    std::string folder() { return filesys::dirName(userCalib()); }
    // A calibration file of another installation, as its export made it.
    std::string otherCalibration(const std::string& name) {
        // The copy is changed to name "theirs" with x1 77, so an import that took it is visible in
        // Wel1.
        std::string path = home.path(name);
        EXPECT_TRUE(filesys::copyFileAtomic(userCalib(), path, false));
        sql(path, "update Wel1 set name='theirs', x1=77");
        return path;
    }
    // The last dialog the scripted dialogs recorded. `shownText` turns its wide text into UTF-8
    // for comparison with byte strings.
    const ScriptedDialogs::Shown& lastShown() { return dialogs.shown.back(); }
    std::string shownText() { return textcodec::wideToUtf8(lastShown().text); }
};

TEST_F(CalibTransferTest, ExportCopiesTheFileAndReplacesAnExistingTarget) {
    std::string target = home.path("kopia kalibracji.sqset");
    testenv::writeFile(target, "stara zawartość");
    // The target already holds other text; the export replaces it with exactly the user's bytes,
    // shows no dialog and logs nothing.
    ASSERT_TRUE(fn.bFunEksportujPlikKalibracji(target));
    EXPECT_EQ(testenv::readFile(target), original);
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(logRows().empty());
}

TEST_F(CalibTransferTest, ACopyThatFailsShowsTheCopyMessage) {
    std::string target = home.path("kopia.sqset");
    // With the source gone the copy fails; the code 2 in the message is ENOENT.
    ASSERT_EQ(::unlink(userCalib().c_str()), 0);
    EXPECT_FALSE(fn.bFunEksportujPlikKalibracji(target));
    // The same text goes to `lastError`, to a warning dialog captioned "Atrybuty", and to the log
    // after the function name.
    std::string expected = "Funkcja: EksportujPlikKalibracji()\n\nBłąd podczas próby kopiowania pliku\nz\n" +
                           userCalib() + "\ndo\n" + target + "\nKod błędu: 2\n\nDane nie zostały zapisane.";
    EXPECT_EQ(lastError(), expected);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(shownText(), expected);
    EXPECT_EQ(lastShown().caption, L"Atrybuty");
    EXPECT_EQ(lastShown().icon, platform::Icon::Warning);
    EXPECT_EQ(logUtf8().back(), "EksportujPlikKalibracji()|" + expected);
    // A failed export leaves no partial target.
    EXPECT_FALSE(testenv::exists(target));

    // An import from a file that is not there changes nothing and says so the same way.
    testenv::writeFile(userCalib(), original);
    std::string missing = home.path("brak.sqset");
    // Only the start of the message is checked, since the error code that follows comes from the
    // failed copy.
    EXPECT_FALSE(fn.bFunImportujPlikKalibracji(missing));
    EXPECT_EQ(shownText().rfind("Funkcja: ImportujPlikKalibracji()\n\nBłąd podczas próby kopiowania pliku\nz\n" +
                                    missing,
                                0),
              0u);
    EXPECT_EQ(logUtf8().back().rfind("ImportujPlikKalibracji()|", 0), 0u);
    EXPECT_EQ(testenv::readFile(userCalib()), original);
    // The failed import leaves the user's file and its folder as they were.
    EXPECT_EQ(folderEntries(folder()), std::vector<std::string>({"wel_kalibracja.sqset"}));
}

TEST_F(CalibTransferTest, ImportOfAFifoReturnsAtOnceWithTheCopyMessage) {
    std::string fifo = home.path("kalibracja.sqset");
    bool result = true;
    // A FIFO has no writer here. The import must return at once, with EINVAL as the copy's error
    // code, instead of waiting on it.
    EXPECT_TRUE(testenv::endsAtOnceWithFifo(fifo, [&] { result = fn.bFunImportujPlikKalibracji(fifo); }));
    EXPECT_FALSE(result);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    std::string expected = "Funkcja: ImportujPlikKalibracji()\n\nBłąd podczas próby kopiowania pliku\nz\n" + fifo +
                           "\ndo\n" + userCalib() + "\nKod błędu: " + std::to_string(EINVAL) +
                           "\n\nDane nie zostały zapisane.";
    EXPECT_EQ(shownText(), expected);
    EXPECT_EQ(logUtf8().back(), "ImportujPlikKalibracji()|" + expected);
    EXPECT_EQ(testenv::readFile(userCalib()), original);
    EXPECT_EQ(folderEntries(folder()), std::vector<std::string>({"wel_kalibracja.sqset"}));
}

// In all four cases the copy is refused before anything is written, with an error dialog, whether
// the path names the user's file itself or a symlink to it.
TEST_F(CalibTransferTest, CopyingTheFileOntoItselfIsRefused) {
    std::string link = home.path("skrot.sqset");
    ASSERT_EQ(::symlink(userCalib().c_str(), link.c_str()), 0);
    struct Case {
        const char* what;
        // A pointer to member lets one table drive both export and import with the same path
        // argument.
        bool (classFunction::*run)(std::string);
        std::string path;
    } cases[] = {
        {"export", &classFunction::bFunEksportujPlikKalibracji, userCalib()},
        {"import", &classFunction::bFunImportujPlikKalibracji, userCalib()},
        {"export through a link", &classFunction::bFunEksportujPlikKalibracji, link},
        {"import through a link", &classFunction::bFunImportujPlikKalibracji, link},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Clearing the dialogs before each case lets the check count exactly this case's dialog.
        dialogs.clear();
        EXPECT_FALSE((fn.*c.run)(c.path));
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(lastShown().caption, L"B\u0142\u0105d");
        EXPECT_EQ(lastShown().icon, platform::Icon::Error);
        EXPECT_EQ(shownText().rfind("Nie można skopiować pliku kalibracji na niego samego:\n", 0), 0u);
        EXPECT_EQ(testenv::readFile(userCalib()), original);
    }
    EXPECT_EQ(folderEntries(folder()), std::vector<std::string>({"wel_kalibracja.sqset"}));
}

TEST_F(CalibTransferTest, ImportReplacesTheFileWholeAndLeavesNoJournal) {
    std::string source = otherCalibration("inna.sqset");
    // Puts the source in WAL mode and adds a work table, so the test can show that the WAL setting
    // does not carry into the user's file.
    sql(source, "pragma journal_mode=wal; create table Wel4_TMP as select * from Wel4");
    std::string sourceBytes = testenv::readFile(source);
    // A journal the old file left behind must not be played into the new one.
    testenv::writeFile(userCalib() + "-journal", std::string(1024, '\x5a'));

    ASSERT_TRUE(fn.bFunImportujPlikKalibracji(source)) << lastError();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(folderEntries(folder()), std::vector<std::string>({"wel_kalibracja.sqset"}));
    struct stat st;
    ASSERT_EQ(::stat(userCalib().c_str(), &st), 0);
    // The imported file gets mode 0600 whatever the source's mode.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // The import leaves the source's bytes unchanged, WAL switch included.
    EXPECT_EQ(testenv::readFile(source), sourceBytes);

    RecordList<structCalibData> list;
    ASSERT_TRUE(fn.bFunCalibLoadData(userCalib(), "Wel1", &list)) << lastError();
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->name, "theirs");
    EXPECT_EQ(list[0]->x1, 77);
    // The imported file reads back in rollback-journal "delete" mode, not the source's WAL.
    EXPECT_EQ(rows(userCalib(), "pragma journal_mode"), std::vector<std::string>({"delete"}));
}

TEST_F(CalibTransferTest, ImportingAFileThatIsNoCalibrationFileChangesNothing) {
    // Each case starts from a blank file or from a good calibration file and spoils it.
    const bool blank = false, calibration = true;
    struct Case {
        const char* what;
        bool fromCalibration;
        std::function<void(const std::string&)> make;
    } cases[] = {
        {"text file", blank,
         [](const std::string& p) { testenv::writeFile(p, "Nazwisko;Imię;PESEL\nKowalski;Jan;\n"); }},
        {"empty file", blank, [](const std::string& p) { testenv::writeFile(p, ""); }},
        {"settings file", blank,
         [](const std::string& p) {
             // A valid SQLite database, but with the settings tables instead of the calibration
             // ones.
             filesys::copyFileAtomic(testenv::stagedFile("ustawienia/ustawienia.sqset"), p, false);
         }},
        {"foreign table beside the calibration tables", calibration,
         [this](const std::string& p) { sql(p, "create table uczniowie(a)"); }},
        {"view", calibration, [this](const std::string& p) { sql(p, "create view v as select * from Wel1"); }},
        {"trigger", calibration,
         [this](const std::string& p) {
             sql(p, "create trigger t after insert on Wel1 begin delete from Wel2; end");
         }},
        {"computed column", calibration,
         [this](const std::string& p) {
             // Wel3 keeps every column the loader reads, but font_name becomes a generated column
             // producing a 50,000,000-character string; this file too must be refused.
             sql(p, "drop table Wel3; create table Wel3(name TEXT, x1 INTEGER, y1 INTEGER, x2 INTEGER, y2 INTEGER,"
                    "font_name TEXT AS (printf('%.*c', 50000000, 'x')), font_size INTEGER, font_align INTEGER,"
                    "font_style_bold INTEGER, font_style_italic INTEGER, font_style_underline INTEGER,"
                    "font_style_strike INTEGER, version INTEGER)");
         }},
        {"virtual table", calibration,
         [this](const std::string& p) { sql(p, "create virtual table szukaj using fts4(tekst)"); }},
        {"table without a column the loader reads", calibration,
         [this](const std::string& p) { sql(p, "drop table Wel2; create table Wel2(name, x1, y1, x2, y2)"); }},
        {"work tables only", calibration,
         [this](const std::string& p) {
             // Leaves only the work table Wel1_TMP and none of the nine calibration tables.
             sql(p, "create table Wel1_TMP as select * from Wel1; drop table Wel1; drop table Wel2; drop table Wel3;"
                    "drop table Wel4; drop table Wel5; drop table Wel6; drop table Wel7; drop table Wel8;"
                    "drop table Wel9");
         }},
    };
    // Numbers the source files so each case gets a path of its own.
    int n = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string name = "obcy" + std::to_string(++n) + ".sqset";
        // Calibration cases spoil a fresh copy of the user's file; blank cases get an unused path
        // that `make` writes.
        std::string source = c.fromCalibration ? otherCalibration(name) : home.path(name);
        c.make(source);
        // Bytes taken after spoiling, so the check shows that the refused import never wrote to
        // the source either.
        std::string sourceBytes = testenv::readFile(source);
        dialogs.clear();

        EXPECT_FALSE(fn.bFunImportujPlikKalibracji(source));
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(lastShown().caption, L"B\u0142\u0105d");
        EXPECT_EQ(shownText(), "Wybrany plik nie jest plikiem kalibracji:\n" + source +
                                   "\n\nPlik kalibracji nie został zmieniony.");
        EXPECT_EQ(logUtf8().back(), "ImportujPlikKalibracji()|" + shownText());
        EXPECT_EQ(testenv::readFile(userCalib()), original);
        EXPECT_EQ(testenv::readFile(source), sourceBytes);
        EXPECT_EQ(folderEntries(folder()), std::vector<std::string>({"wel_kalibracja.sqset"}));
    }
}

}  // namespace
