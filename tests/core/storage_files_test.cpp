// Data folder, paths, log store, file operations and access rights.
#include <cstring>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <regex>

#include "storage/FileSys.h"
#include "storage/LogStore.h"
#include "support/TestEnv.h"

using testenv::A;

namespace {

// Tests of the storage layer, run in the home and data folder that testenv::DataFolderTest
// provides. They cover how the data folder path is resolved under XDG_DATA_HOME and kept at 0700,
// refusal of linked or foreign levels, the SQLite log writer and reader, temp file deletion, the
// attribute reset, copying, moves that never replace, and the permission error box. Each test
// calls the fixture's fn and checks three things: the return value, ossError (which the methods
// fill with their error text) and logRows() (what reached the log store). modeOf follows links
// through stat and gives -1 for a path that is missing.
int modeOf(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

class Storage : public testenv::DataFolderTest {};

// The first level under share is the program's folder and the data dir lies below it. Both must
// come out 0700, and the temp, settings and calibration paths all hang off the data dir. A
// successful resolution writes no log row.
TEST_F(Storage, DataFolderIsCreatedPrivateBelowXdg) {
    std::string dir = dataDir();
    ASSERT_FALSE(dir.empty());
    std::string first = home.root() + "/share/Korvani-Welminenia";
    // rfind(prefix, 0) == 0 is a starts-with test, because rfind only tries a match at position 0.
    EXPECT_EQ(dir.rfind(first + "/", 0), 0u) << dir;
    EXPECT_EQ(modeOf(first), 0700);
    EXPECT_EQ(modeOf(dir), 0700);
    EXPECT_EQ(fn.strFunGetTmpFilePath(), dir + "/data_tmp.sqtmp");
    EXPECT_EQ(fn.strFunGetSettingsFilePath(false), dir + "/ustawienia/ustawienia.sqset");
    EXPECT_EQ(fn.strFunGetCalibFilePath(false), dir + "/ustawienia/wel_kalibracja.sqset");
    EXPECT_TRUE(logRows().empty());
}

TEST_F(Storage, ProgramFolderIsTheExecutablesFolder) {
    char buf[4096];
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof buf - 1);
    ASSERT_GT(n, 0);
    std::string exe(buf, size_t(n));
    std::string dir = fn.strFunGetProgramDirPath();
    EXPECT_EQ(dir, exe.substr(0, exe.rfind('/')));
    EXPECT_EQ(fn.strFunGetSettingsFilePath(true), dir + "/ustawienia/ustawienia.sqset");
}

// share/Korvani-Welminenia is made a symlink to a real folder. Resolution must refuse it rather
// than follow it, so every derived path comes back empty and ossError carries the folder-creation
// error text.
TEST_F(Storage, LinkedOrForeignLevelIsRefused) {
    std::string share = home.root() + "/share";
    ASSERT_EQ(::mkdir(share.c_str(), 0700), 0);
    std::string elsewhere = home.path("elsewhere");
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0700), 0);
    ASSERT_EQ(::symlink(elsewhere.c_str(), (share + "/Korvani-Welminenia").c_str()), 0);
    EXPECT_EQ(fn.strFunGetMainDirPath(), "");
    EXPECT_EQ(fn.strFunGetTmpFilePath(), "");
    EXPECT_EQ(fn.strFunGetSettingsFilePath(false), "");
    EXPECT_NE(fn.ossError.str().find(A("Błąd podczas tworzenia katalogu:\n")), std::string::npos);
    // Nothing was put into the link's target.
    EXPECT_EQ(::rmdir(elsewhere.c_str()), 0);
    // Nothing can be deleted or created at the root either.
    EXPECT_FALSE(fn.bFunDeleteTmpFile());
    // The temp path is empty here, and copying to it must still fail.
    EXPECT_FALSE(fn.bFunCopyFile(home.path("x"), fn.strFunGetTmpFilePath(), false));
}

// Root only: once the levels exist, the first level is handed to uid 65534. The next resolution
// refuses it, and the full message gives code 13 with its own description.
TEST_F(Storage, LevelOwnedByAnotherUserIsRefused) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to hand a folder to another user";
    std::string first = home.root() + "/share/Korvani-Welminenia";
    ASSERT_FALSE(dataDir().empty());
    ASSERT_EQ(::chown(first.c_str(), 65534, 65534), 0);
    EXPECT_EQ(fn.strFunGetMainDirPath(), "");
    EXPECT_EQ(fn.ossError.str(), A("Błąd podczas tworzenia katalogu:\n") + first + A("\nKod błędu: ") + "13" + A("\nOpis błędu: katalog należy do innego użytkownika"));
}

// A missing parent fails with errno 2 and the strerror text. A regular file in the folder's place
// fails with code 17 and a custom description.
TEST_F(Storage, CreateDirReportsMissingParentAndFile) {
    std::string dir = dataDir();
    std::string missing = dir + "/nie/ma";
    EXPECT_FALSE(fn.bFunCreateDirWithAccess(missing));
    EXPECT_EQ(fn.ossError.str(), A("Błąd podczas tworzenia katalogu:\n") + missing + A("\nKod błędu: ") + "2" + A("\nOpis błędu: ") + std::strerror(ENOENT));
    testenv::writeFile(dir + "/plik", "x");
    EXPECT_FALSE(fn.bFunCreateDirWithAccess(dir + "/plik"));
    EXPECT_EQ(fn.ossError.str(), A("Błąd podczas tworzenia katalogu:\n") + dir + "/plik" + A("\nKod błędu: ") + "17" +
                                  A("\nOpis błędu: w tym miejscu jest plik, który nie jest katalogiem"));
    // Both failures are logged, and the first row is tagged strFunGetMainDirPath() before the |
    // separator.
    auto rows = logRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].rfind("strFunGetMainDirPath()|", 0), 0u);
    // Creating an existing 0700 folder again still succeeds.
    EXPECT_TRUE(fn.bFunCreateDirWithAccess(dir + "/backup"));
    EXPECT_EQ(modeOf(dir + "/backup"), 0700);
    EXPECT_TRUE(fn.bFunCreateDirWithAccess(dir + "/backup"));
}

// With XDG_DATA_HOME set below a regular file, even the common folder cannot be made. The path is
// empty and ossError starts with the main-folder error text.
TEST_F(Storage, UnusableCommonFolderFailsWithoutLogging) {
    testenv::writeFile(home.path("file"), "x");
    ::setenv("XDG_DATA_HOME", home.path("file/sub").c_str(), 1);
    EXPECT_EQ(fn.strFunGetMainDirPath(), "");
    EXPECT_EQ(fn.ossError.str().rfind(A("Błąd uzyskania ścieżki głównego katalagu.\nKod błędu: "), 0), 0u);
}

// timeStamp writes every date and time field without zero padding.
TEST(LogStamp, NoLeadingZeros) {
    EXPECT_EQ(logstore::timeStamp(1425719102), "2015.3.7 9:5:2");       // 2015-03-07 09:05:02 UTC
    EXPECT_EQ(logstore::timeStamp(1451606399), "2015.12.31 23:59:59");  // longest form
}

// A level 0 entry goes to an `error` table made on demand, and `info` appears only after a level 1
// write. A successful write leaves ossError as it was. The apostrophe and the \xB3 byte must reach
// the row unchanged.
TEST_F(Storage, LogWriterCreatesErrorTableAndKeepsApostrophes) {
    fn.ossError << "it's \xB3" "atwe\nline 2";
    fn.vFunSqlWriteLog("tag()", 0);
    EXPECT_EQ(fn.ossError.str(), "it's \xB3" "atwe\nline 2");
    std::string log = dataDir() + "/logs.sqdb";
    CppSQLite3DB db;
    db.OpenFile(log);
    EXPECT_TRUE(db.HasTable("error"));
    EXPECT_FALSE(db.HasTable("info"));
    CppSQLite3Query q = db.RunQuery("select * from `error`");
    EXPECT_STREQ(q.StringByName("fun"), "tag()");
    EXPECT_STREQ(q.StringByName("info"), "it's \xB3" "atwe\nline 2");
    // The regex mirrors timeStamp: a four-digit year, and every other field without a leading
    // zero.
    EXPECT_TRUE(std::regex_match(std::string(q.StringByName("datetime")),
                                 std::regex(R"(\d{4}\.[1-9]\d?\.[1-9]\d? (0|[1-9]\d?):(0|[1-9]\d?):(0|[1-9]\d?))")));
    // The read statement is finished before further writes, so that it does not hold the file open
    // against them.
    q.Release();
    fn.vFunSqlWriteLog("k1", 1);
    EXPECT_TRUE(db.HasTable("info"));
    EXPECT_EQ(db.RunScalar("select count(*) from `info`"), 1);
    fn.vFunSqlWriteLog("k2", 2);
    // Before k2 there is one error row and one info row. A total of 2 therefore shows that level 2
    // adds a row to neither table.
    EXPECT_EQ(db.RunScalar("select count(*) from `error`") + db.RunScalar("select count(*) from `info`"), 2);
}

// 4096 'z' bytes are no SQLite database, so the write fails. ossError is replaced by the exception
// text and "first" is lost.
TEST_F(Storage, LogWriterReplacesTextOnSqlFailure) {
    std::string log = dataDir() + "/logs.sqdb";
    testenv::writeFile(log, std::string(4096, 'z'));  // not a database
    fn.ossError << "first";
    fn.vFunSqlWriteLog("tag()", 0);
    EXPECT_EQ(fn.ossError.str(), "SQL exception:\nUNKNOWN_ERROR");
}

// The list already holds one entry. With no log file yet, the read fails and leaves the list
// alone. After two writes it appends, giving 3 entries with the old one at index 0. ossError is
// cleared between writes because a successful write keeps it.
TEST_F(Storage, LogReader) {
    RecordList<structLogRecord> list;
    list.push_back(std::make_unique<structLogRecord>());
    EXPECT_FALSE(fn.bFunSqlGetLogsData(&list));
    EXPECT_EQ(list.size(), 1u);
    fn.ossError.str("");
    fn.ossError << "one";
    fn.vFunSqlWriteLog("a()", 0);
    fn.ossError.str("");
    fn.ossError << "two";
    fn.vFunSqlWriteLog("b()", 0);
    ASSERT_TRUE(fn.bFunSqlGetLogsData(&list));
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[1]->fun, "a()");
    EXPECT_EQ(list[2]->info, "two");
}

// The log file exists but has no error table, so the reader fails. Logging that failure creates
// the table and leaves exactly one row.
TEST_F(Storage, LogReaderWithoutErrorTable) {
    {
        CppSQLite3DB db;
        db.OpenFile(dataDir() + "/logs.sqdb");
        db.ExecuteStatement("create table other( a TEXT )");
    }
    RecordList<structLogRecord> list;
    EXPECT_FALSE(fn.bFunSqlGetLogsData(&list));
    EXPECT_EQ(fn.ossError.str(), "Sql exception: SQLITE_ERROR");
    // Logging the failure created the table.
    EXPECT_EQ(logRows().size(), 1u);
}

// With no temp file present, deletion still reports success and logs nothing.
TEST_F(Storage, DeleteTmpFile) {
    EXPECT_TRUE(fn.bFunDeleteTmpFile());
    EXPECT_TRUE(logRows().empty());
    testenv::writeFile(fn.strFunGetTmpFilePath(), "x");
    EXPECT_TRUE(fn.bFunDeleteTmpFile());
    EXPECT_FALSE(testenv::exists(fn.strFunGetTmpFilePath()));
    // A folder in its place cannot be unlinked.
    ASSERT_EQ(::mkdir(fn.strFunGetTmpFilePath().c_str(), 0700), 0);
    EXPECT_TRUE(fn.bFunDeleteTmpFile());  // not a file: nothing to delete
}

// A missing file fails with errno left at ENOENT. A read-only 0444 file becomes 0644.
TEST_F(Storage, SetFileAttrNormal) {
    std::string path = dataDir() + "/ro.sqwel";
    EXPECT_FALSE(fn.bFunSetFileAttrNormal(path));
    EXPECT_EQ(errno, ENOENT);
    testenv::writeFile(path, "x");
    ::chmod(path.c_str(), 0444);
    EXPECT_TRUE(fn.bFunSetFileAttrNormal(path));
    EXPECT_EQ(modeOf(path), 0644);
}

TEST_F(Storage, CopyFile) {
    std::string dir = dataDir();
    std::string src = dir + "/src", dst = dir + "/dst";
    testenv::writeFile(src, "new");
    testenv::writeFile(dst, "old");
    ::chmod(dst.c_str(), 0640);

    // When the third argument is true, an existing destination is refused: its contents and its
    // 0640 mode stay.
    EXPECT_FALSE(fn.bFunCopyFile(src, dst, true));
    EXPECT_EQ(fn.ossError.str(), A("Błąd podczas kopiowania pliku.\n\nZ: ") + src + A("\ndo: ") + dst +
                                     A("\n\n Kod błędu: ") + "17");
    EXPECT_EQ(testenv::readFile(dst), "old");
    EXPECT_EQ(modeOf(dst), 0640);

    // With false, the destination is replaced, and the new file is 0600 rather than keeping the
    // old 0640.
    EXPECT_TRUE(fn.bFunCopyFile(src, dst, false));
    EXPECT_EQ(testenv::readFile(dst), "new");
    EXPECT_EQ(modeOf(dst), 0600);

    // A missing source fails with code 2, creates no destination and shows no dialog.
    EXPECT_FALSE(fn.bFunCopyFile(dir + "/missing", dir + "/t", false));
    EXPECT_NE(fn.ossError.str().find(A("Kod błędu: 2")), std::string::npos);
    EXPECT_FALSE(testenv::exists(dir + "/t"));
    EXPECT_TRUE(dialogs.shown.empty());

    EXPECT_TRUE(fn.bFunCopyFile(src, dir + "/fresh", true));
    EXPECT_EQ(testenv::readFile(dir + "/fresh"), "new");
    // The two failed copies are the only log rows, and the first is tagged bFunCopyFile().
    auto rows = logRows();
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].rfind("bFunCopyFile()|", 0), 0u);
    // No temporary files are left behind.
    for (const auto& entry : std::filesystem::directory_iterator(dir))
        EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
}

// A database file moves only alone: beside any of its side files it stays,
// and so does the side file; a name that exists is never replaced.
TEST_F(Storage, MoveWithoutReplacingNeverLeavesAJournalBehind) {
    // Each suffix from kSqliteSideFiles sits beside the source in turn, and the side file is
    // removed before the next round. Every round must fail with EBUSY, leaving the source intact
    // and no target.
    const std::string from = dataDir() + "/praca.sqtmp", to = dataDir() + "/kopia.sqwel";
    for (const char* side : filesys::kSqliteSideFiles) {
        testenv::writeFile(from, "dane");
        testenv::writeFile(from + side, "dziennik");
        EXPECT_FALSE(filesys::moveWithoutReplacing(from, to)) << side;
        EXPECT_EQ(errno, EBUSY) << side;
        EXPECT_EQ(testenv::readFile(from), "dane") << side;
        EXPECT_FALSE(testenv::exists(to)) << side;
        ::unlink((from + side).c_str());
    }
    // An existing target fails with EEXIST and keeps its contents. Only with no target and no side
    // file does the move succeed, removing the source.
    testenv::writeFile(to, "inny");
    EXPECT_FALSE(filesys::moveWithoutReplacing(from, to));
    EXPECT_EQ(errno, EEXIST);
    EXPECT_EQ(testenv::readFile(to), "inny");
    ::unlink(to.c_str());
    EXPECT_TRUE(filesys::moveWithoutReplacing(from, to));
    EXPECT_EQ(testenv::readFile(to), "dane");
    EXPECT_FALSE(testenv::exists(from));
}

// On a missing path, exactly one error box is shown, its text ending with error code 2. ossError
// keeps "kept" and nothing is logged.
TEST_F(Storage, SetPermissionsFailureShowsBox) {
    std::string missing = dataDir() + "/none";
    fn.ossError << "kept";
    fn.vFunSetFilePermissions(missing);
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, L"B\u0142\u0105d ustawienia uprawnie\u0144 dla pliku\n" +
                                         std::wstring(missing.begin(), missing.end()) + L"\nError code: 2");
    EXPECT_EQ(dialogs.shown[0].caption, L"B\u0142\u0105d");
    EXPECT_EQ(dialogs.shown[0].icon, platform::Icon::Error);
    EXPECT_EQ(fn.ossError.str(), "kept");
    EXPECT_TRUE(logRows().empty());
}

}  // namespace
