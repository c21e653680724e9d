// The periodic copy of the working file: a whole database under a time-stamped
// name, the ten newest kept, foreign entries left alone, and the timer's
// handling of no document, a busy store and a failing copy.
#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <QTest>
#include <QTimer>

#include <atomic>
#include <ctime>
#include <filesystem>
#include <regex>
#include <thread>

#include "MainWinFixture.h"
#include "platform/core/Busy.h"
#include "platform/core/Progress.h"

using namespace mwtest;
using namespace testenv;

namespace {

// Every entry of a folder, dot entries included, sorted.
std::vector<std::string> entries(const std::string& dir) {
    // Only "." and ".." are dropped, so hidden names such as a leftover ".name.sqwel.Ab12Cd" stay
    // in the list; a folder that is missing or cannot be opened gives an empty list.
    std::vector<std::string> out;
    if (DIR* d = ::opendir(dir.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string n = e->d_name;
            if (n != "." && n != "..") out.push_back(n);
        }
        ::closedir(d);
    }
    // With the fixed-width stamp format, name order is time order, e.g. "2001-01-02_030405.sqwel"
    // sorts before "2002-01-02_030405.sqwel", so the first entries are the oldest copies.
    std::sort(out.begin(), out.end());
    return out;
}

// Matches the whole name only: a four-digit year, two-digit month and day, an underscore, six time
// digits and ".sqwel". Hidden leftovers such as ".2001-01-02_030405.sqwel.Ab12Cd" fail the match
// because of the leading dot and the suffix.
bool isCopyName(const std::string& n) { return std::regex_match(n, std::regex(R"(\d{4}-\d{2}-\d{2}_\d{6}\.sqwel)")); }

// Copies are the copy-shaped names that filesys::fileExists also accepts; the folder named
// "2000-01-01_000000.sqwel" in the pruning test is expected to be left out by that check, not by
// the name.
std::vector<std::string> copies(const std::string& dir) {
    std::vector<std::string> out;
    for (auto& n : entries(dir))
        if (isCopyName(n) && filesys::fileExists(dir + "/" + n)) out.push_back(n);
    return out;
}

// The schema and every row of every table, as text.
std::vector<std::string> dump(const std::string& path) {
    std::vector<std::string> out;
    CppSQLite3DB db;
    db.OpenFile(path);
    std::vector<std::string> tables;
    // Ordering by name makes two dumps comparable line by line regardless of creation order.
    CppSQLite3Query q = db.RunQuery("select name, sql from sqlite_master order by name");
    for (; !q.AtEnd(); q.Step()) {
        out.push_back(std::string(q.StringAt(0, "")) + ": " + q.StringAt(1, ""));
        tables.push_back(q.StringAt(0, ""));
    }
    // The schema statement is released before the per-table queries run on the same connection.
    q.Release();
    for (auto& t : tables) {
        CppSQLite3Query r = db.RunQuery("select * from " + sqltext::ident(t));
        for (; !r.AtEnd(); r.Step()) {
            std::string row = t;
            // NULL prints as "<null>" so it cannot be confused with an empty text value.
            for (int i = 0; i < r.ColumnCount(); ++i) row += "|" + std::string(r.StringAt(i, "<null>"));
            out.push_back(row);
        }
    }
    return out;
}

std::string scalar(const std::string& path, const std::string& sql) {
    CppSQLite3DB db;
    db.OpenFile(path);
    CppSQLite3Query q = db.RunQuery(sql);
    // First column of the first row, or an empty string when the query returns no rows.
    return q.AtEnd() ? std::string() : q.StringAt(0, "");
}

// A learner table of n rows, all holding value.
void writeLearner(classFunction& f, const std::string& path, const std::string& value, int n) {
    // Builds rows "Pole0_DATA_EDIT" to "Pole{n-1}_DATA_EDIT" in section "DANE UCZNIA"; one
    // bFunReplaceCertData call writes them all as one save of table PESEL70010112345.
    RecordList<structDataRow> rows;
    for (int i = 0; i < n; ++i)
        rows.push_back(std::make_unique<structDataRow>(
            structDataRow{"DANE UCZNIA", "Pole" + std::to_string(i) + "_DATA_EDIT", value}));
    // An ASSERT in this void helper ends only the helper; the failing test still stops at its own
    // next assertion on the result.
    ASSERT_TRUE(f.bFunReplaceCertData(path, "PESEL70010112345", &rows)) << f.ossError.str();
}

// The learner a copy holds: its one value when all 500 rows agree, else what went wrong.
std::string learnerOf(const std::string& copy) {
    // The integrity check runs first, so a torn copy reads "damaged" instead of failing in the
    // count query.
    if (scalar(copy, "pragma integrity_check") != "ok") return "damaged";
    // Half old and half new rows, e.g. 250 and 250, gives "mixed 500"; 499 matching rows gives
    // "mixed 499".
    return scalar(copy, "select case when count(*) = 500 and count(distinct value) = 1 then max(value) "
                        "else 'mixed ' || count(*) end from `PESEL70010112345`");
}

class BackupCopyTest : public MainWindowTest {
protected:
    std::string backupDir() { return dataDir() + "/backup"; }
    void makeWorkingFile() {
        std::string tmp = tmpFile();
        // O_EXCL makes the call fail if a working file is already there, so every case starts from
        // a new empty file made 0600 before the learner is written into it.
        int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0600);
        ASSERT_GE(fd, 0);
        ::close(fd);
        writeLearner(fn, tmp, A("Zażółć"), 500);
    }
    void oldCopies(int n) {
        ::mkdir(backupDir().c_str(), 0700);
        for (int i = 0; i < n; ++i) {
            char name[64];
            // Names run 2001-01-02_030405.sqwel, 2002-…, so a higher index is a newer copy; the
            // text "old" is not a database, only the names count for pruning.
            std::snprintf(name, sizeof name, "%d-01-02_030405.sqwel", 2001 + i);
            writeFile(backupDir() + "/" + name, "old");
        }
    }
};

TEST_F(BackupCopyTest, CopyIsTheWholeWorkingFileUnderTheLocalTime) {
    makeWorkingFile();
    // A transaction left open in the working file is not part of the copy.
    CppSQLite3DB writer;
    writer.OpenFile(tmpFile());
    // The uncommitted create table holds the write lock while the copy runs; after the rollback
    // the dump comparison shows the table is absent from the copy.
    writer.ExecuteStatement("begin");
    writer.ExecuteStatement("create table `PESEL72010112345`(id TEXT, comp_name TEXT, value TEXT)");

    // The copy's name must fall between the stamps of these two readings; stamps have one-second
    // resolution, so equal names satisfy both GE and LE.
    std::time_t before = std::time(nullptr);
    ASSERT_TRUE(fn.bFunBackupCopyFile()) << fn.ossError.str();
    std::time_t after = std::time(nullptr);
    writer.ExecuteStatement("rollback");
    writer.CloseFile();

    std::vector<std::string> all = entries(backupDir());
    ASSERT_EQ(all.size(), 1u) << "no temporary or journal file stays beside the copy";
    std::string name = all[0];
    EXPECT_TRUE(isCopyName(name)) << name;
    auto stamp = [](std::time_t t) {
        std::tm tm{};
        localtime_r(&t, &tm);
        char b[32];
        std::strftime(b, sizeof b, "%Y-%m-%d_%H%M%S.sqwel", &tm);
        return std::string(b);
    };
    // Plain string comparison is enough because every stamp has the same width and field order.
    EXPECT_GE(name, stamp(before));
    EXPECT_LE(name, stamp(after));

    std::string copy = backupDir() + "/" + name;
    EXPECT_EQ(scalar(copy, "pragma integrity_check"), "ok");
    EXPECT_EQ(dump(copy), dump(tmpFile()));
    EXPECT_EQ(modeOf(copy), 0600);
    EXPECT_EQ(modeOf(backupDir()), 0700);
    // The reported folder path carries a trailing slash.
    EXPECT_EQ(fn.strFunGetBackupDirPath(), backupDir() + "/");
}

// A run of the program that died in the middle of a save: the working file
// holds pages of the unfinished transaction, its "-journal" the pages it replaced.
void crashMidSave(const std::string& path, const std::string& value) {
    // A forked process that exits without commit or close leaves the file and its hot journal
    // exactly as a crash would; _exit skips destructors and exit handlers in the child.
    pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        sqlite3* db = nullptr;
        sqlite3_open(path.c_str(), &db);
        // A one-page cache: the transaction's pages go into the file before any commit.
        sqlite3_exec(db, "pragma cache_size=1", nullptr, nullptr, nullptr);
        sqlite3_exec(db, "begin", nullptr, nullptr, nullptr);
        // 3000 characters per row over 500 rows exceed the one-page cache, so changed pages are
        // written out before the missing commit; the plain 'n' text needs no quoting.
        std::string sql = "update `PESEL70010112345` set value = '" + value + "'";
        sqlite3_exec(db, sql.c_str(), nullptr, nullptr, nullptr);
        ::_exit(0);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
}

TEST_F(BackupCopyTest, CopyOfAFileWithAHotJournalIsItsLastCommittedState) {
    makeWorkingFile();
    std::string before = readFile(tmpFile());
    crashMidSave(tmpFile(), std::string(3000, 'n'));
    ASSERT_TRUE(exists(tmpFile() + "-journal"));
    // Proof that the crash left uncommitted pages in the main file, so a byte copy of the file
    // alone would not be the committed state.
    ASSERT_NE(readFile(tmpFile()), before) << "the unfinished transaction is in the file";

    ASSERT_TRUE(fn.bFunBackupCopyFile()) << fn.ossError.str();
    std::vector<std::string> c = copies(backupDir());
    ASSERT_EQ(c.size(), 1u);
    std::string copy = backupDir() + "/" + c[0];
    EXPECT_EQ(learnerOf(copy), A("Zażółć"));
    // SQLite rolled the journal back before the copy was taken: copy and file are one.
    EXPECT_FALSE(exists(tmpFile() + "-journal"));
    // Byte equality shows the copy was taken from the rolled-back file, not from the half-written
    // one.
    EXPECT_EQ(readFile(copy), readFile(tmpFile()));
    // Nothing besides the one copy is left in the folder.
    EXPECT_EQ(entries(backupDir()), c);
}

TEST_F(BackupCopyTest, CopyOfAFileInWalModeHoldsWhatItsWalHolds) {
    makeWorkingFile();
    // A document set to WAL mode elsewhere; its last transaction is still in the "-wal".
    CppSQLite3DB writer;
    writer.OpenFile(tmpFile());
    writer.RunQuery("pragma journal_mode=wal");
    writer.ExecuteStatement("pragma wal_autocheckpoint=0");
    writer.ExecuteStatement("update `PESEL70010112345` set value = 'z wal'");
    ASSERT_TRUE(exists(tmpFile() + "-wal"));

    ASSERT_TRUE(fn.bFunBackupCopyFile()) << fn.ossError.str();
    // The writer stays open until the copy is done so the "-wal" still holds the update while the
    // copy is made.
    writer.CloseFile();
    std::vector<std::string> c = copies(backupDir());
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(learnerOf(backupDir() + "/" + c[0]), "z wal");
}

TEST_F(BackupCopyTest, TenNewestCopiesStayAndForeignEntriesAreNeverTouched) {
    struct Case {
        int oldCopies;
        int deleted;  // the lowest names go
    } cases[] = {{9, 0}, {10, 1}, {12, 3}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.oldCopies);
        // Each case starts with an empty backup folder.
        std::filesystem::remove_all(backupDir());
        makeWorkingFile();
        oldCopies(c.oldCopies);
        // None of these may be removed: names that are not copy-shaped, and a folder named like
        // the oldest copy, which would be the first to go if it were counted.
        std::vector<std::string> foreign = {"0.txt", "notatki.txt", "stare", "2000-01-01_000000.sqwel"};
        writeFile(backupDir() + "/0.txt", "moje");
        writeFile(backupDir() + "/notatki.txt", "moje");
        ::mkdir((backupDir() + "/stare").c_str(), 0700);
        ::mkdir((backupDir() + "/2000-01-01_000000.sqwel").c_str(), 0700);
        // Left by a copy that never finished.
        writeFile(backupDir() + "/.2001-01-02_030405.sqwel.Ab12Cd", "pol");
        writeFile(backupDir() + "/.2001-01-02_030405.sqwel.Ab12Cd-journal", "pol");
        // Sorted oldest first, so the first c.deleted names are the ones pruning should remove.
        std::vector<std::string> before = copies(backupDir());

        ASSERT_TRUE(fn.bFunBackupCopyFile()) << fn.ossError.str();

        std::vector<std::string> after = copies(backupDir());
        EXPECT_EQ(after.size(), std::min<size_t>(10, c.oldCopies + 1));
        // The survivors are the newest old copies and the new one.
        std::vector<std::string> kept(before.begin() + c.deleted, before.end());
        // The new copy is stamped with the current time, later than any 20xx-01-02 name made here,
        // so it sorts last and is dropped before comparing the survivors.
        after.pop_back();
        EXPECT_EQ(after, kept);
        for (auto& n : foreign) EXPECT_TRUE(exists(backupDir() + "/" + n)) << n;
        EXPECT_EQ(readFile(backupDir() + "/0.txt"), "moje");
        EXPECT_FALSE(exists(backupDir() + "/.2001-01-02_030405.sqwel.Ab12Cd"));
        EXPECT_FALSE(exists(backupDir() + "/.2001-01-02_030405.sqwel.Ab12Cd-journal"));
        // Removing the working file lets the next case's O_EXCL create succeed.
        ASSERT_EQ(::unlink(tmpFile().c_str()), 0);
    }
}

TEST_F(BackupCopyTest, RemovedBackupFolderIsMadeAgainOwnerOnly) {
    makeWorkingFile();
    ASSERT_TRUE(fn.bFunBackupCopyFile());
    std::filesystem::remove_all(backupDir());
    ASSERT_TRUE(fn.bFunBackupCopyFile()) << fn.ossError.str();
    EXPECT_EQ(modeOf(backupDir()), 0700);
    EXPECT_EQ(copies(backupDir()).size(), 1u);
}

TEST_F(BackupCopyTest, FolderThatCannotBeMadeStopsTheRunWithItsMessage) {
    makeWorkingFile();
    // A regular file at the folder's path makes creating the folder fail.
    writeFile(backupDir(), "not a folder");
    EXPECT_FALSE(fn.bFunBackupCopyFile());
    std::string expected = A("Błąd podczas próby tworzenia katalogu.\n") + backupDir() + A("\nKod błędu: ");
    // rfind with position 0 is a starts-with test; the error code after "Kod błędu: " varies, so
    // only the prefix is compared.
    EXPECT_EQ(fn.ossError.str().rfind(expected, 0), 0u) << fn.ossError.str();
    std::vector<std::string> rows = logRows();
    ASSERT_EQ(rows.size(), 2u);
    // The second log row starts with the failing function's name and a "|" separator.
    EXPECT_EQ(rows[1].rfind("bFunBackupCopyFile()|", 0), 0u);
    // The file in the folder's place is left as it was.
    EXPECT_EQ(readFile(backupDir()), "not a folder");
}

TEST_F(BackupCopyTest, TimerWithoutWorkingFileShowsNothingAndCopiesNothing) {
    ASSERT_TRUE(start());
    ASSERT_FALSE(filesys::fileExists(tmpFile()));
    dialogs.clear();
    // No working file exists after start(), so the tick must neither show a box nor make a copy.
    main->timerBackupTimer();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_TRUE(copies(backupDir()).empty());
    EXPECT_TRUE(main->timerBackup->isActive());
    // The timer keeps running with its 600000 ms (ten-minute) period.
    EXPECT_EQ(main->timerBackup->interval(), 600000);
}

// Answers every box; a box of the timer runs the timer again while it is open,
// as the box's own event loop would.
class ReenteringDialogs : public platform::ScriptedDialogs {
public:
    // Cleared before it runs, so the nested tick is run at most once and a box it shows cannot
    // start another nested tick.
    std::function<void()> whileOpen;
    platform::Answer message(const std::wstring& text, const std::wstring& caption, platform::Icon icon,
                             platform::Buttons buttons) override {
        // The base class records the box first, so the outer box is already counted when the
        // nested tick runs.
        platform::Answer a = ScriptedDialogs::message(text, caption, icon, buttons);
        if (whileOpen) {
            auto run = whileOpen;
            whileOpen = nullptr;
            run();
        }
        return a;
    }
};

TEST_F(BackupCopyTest, FailedCopyShowsOneBoxWhileItIsOpen) {
    ASSERT_TRUE(start());
    // Not a database: SQLite refuses to read it.
    writeFile(tmpFile(), std::string(4096, 'x'));
    ReenteringDialogs boxes;
    boxes.whileOpen = [this] { main->timerBackupTimer(); };
    size_t logBefore = logRows().size();
    main->timerBackupTimer();

    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].caption, L"B\u0142\u0105d");
    EXPECT_EQ(boxes.shown[0].icon, platform::Icon::Error);
    EXPECT_NE(boxes.shown[0].text.find(textcodec::utf8ToWide(tmpFile())), std::wstring::npos);
    // Both the outer and the nested failure add a log row, but only the outer one shows a box.
    EXPECT_EQ(logRows().size(), logBefore + 2) << "the second failure is logged, not shown";
    EXPECT_TRUE(copies(backupDir()).empty());
    // No copy and no temporary file: the folder has no entries at all.
    EXPECT_EQ(entries(backupDir()), std::vector<std::string>()) << "no temporary file stays";

    // Once the box is closed, the next failure is shown again.
    main->timerBackupTimer();
    // The nested tick ran while the first box was open; this tick runs after it closed, so its
    // failure gets a box of its own.
    EXPECT_EQ(boxes.shown.size(), 2u);
}

TEST_F(BackupCopyTest, BusyStorePutsTheCopyOffToTheNextChance) {
    ASSERT_TRUE(start());
    makeWorkingFile();
    dialogs.clear();
    {
        // While the guard lives the store counts as busy; the tick must not copy during the 1.5 s
        // wait.
        platform::StoreBusyGuard busy;
        main->timerBackupTimer();
        QTest::qWait(1500);
        EXPECT_TRUE(copies(backupDir()).empty());
    }
    // After the guard ends, a copy is expected within 60 s without the test calling the timer
    // again, and without any box.
    QTRY_COMPARE_WITH_TIMEOUT(copies(backupDir()).size(), size_t(1), 60000);
    EXPECT_EQ(texts(), std::vector<std::wstring>());
}

// Runs a hook when the save has written a given number of rows.
class HookProgress : public platform::Progress {
public:
    // The hook fires only when a position equals at exactly; with -1 no position from zero up
    // triggers it.
    int at = -1;
    std::function<void()> hook;
    int pos = 0;
    // A new range resets the current position to its minimum; the maximum is not needed here.
    void setRange(int min, int) override { pos = min; }
    void setPosition(int p) override {
        pos = p;
        // The hook runs inside the save's own progress call, on the thread doing the save.
        if (p == at && hook) hook();
    }
    int position() const override { return pos; }
    void setLabel(const std::string&) override {}
};

TEST_F(BackupCopyTest, CopyTakenHalfWayThroughA500RowSaveHoldsTheOldLearnerWhole) {
    makeWorkingFile();
    // A second object, so the copy's error text and state stay apart from those of fn, which is in
    // the middle of its save.
    classFunction timer;  // the copy's own library object
    HookProgress progress;
    progress.at = 250;
    bool copied = false;
    // At row 250 of 500 the copy is taken mid-save; it must read the old value whole, not "mixed
    // 500".
    progress.hook = [&] { copied = timer.bFunBackupCopyFile(); };
    platform::setWaitProgress(&progress);
    writeLearner(fn, tmpFile(), A("Nowa wartość"), 500);
    // The progress object is a local, so it is unregistered before this test ends.
    platform::setWaitProgress(nullptr);

    ASSERT_TRUE(copied) << timer.ossError.str();
    std::vector<std::string> c = copies(backupDir());
    ASSERT_EQ(c.size(), 1u);
    EXPECT_EQ(learnerOf(backupDir() + "/" + c[0]), A("Zażółć"));
    EXPECT_EQ(learnerOf(tmpFile()), A("Nowa wartość"));
}

TEST_F(BackupCopyTest, CopiesTakenWhileSavesRunAreWholeDatabases) {
    makeWorkingFile();
    // Rows large enough that a save spills its pages into the file before it commits.
    std::string pad(8000, '.');
    std::atomic<bool> done{false};
    std::vector<std::string> seen;
    std::string failure;
    // The copier thread writes seen and failure while running; the main thread reads them only
    // after join.
    std::thread copier([&] {
        classFunction other;
        while (!done) {
            if (!other.bFunBackupCopyFile()) {
                failure = other.ossError.str();
                return;
            }
            std::vector<std::string> c = copies(backupDir());
            // The last name in sorted order is the newest copy.
            if (!c.empty()) seen.push_back(learnerOf(backupDir() + "/" + c.back()));
        }
    });
    // Thirty saves alternate: even i writes "Nowa" plus pad, odd i writes "Stara" plus pad.
    for (int i = 0; i < 30; ++i) writeLearner(fn, tmpFile(), (i % 2 ? A("Stara") : A("Nowa")) + pad, 500);
    done = true;
    copier.join();

    EXPECT_EQ(failure, "");
    ASSERT_FALSE(seen.empty());
    for (const std::string& s : seen)
        EXPECT_TRUE(s == A("Zażółć") || s == A("Stara") + pad || s == A("Nowa") + pad) << s.substr(0, 40);
}

}  // namespace
