// Start-up upgrade of the user's calibration file from the program folder's copy.
#include "layout_fixture.h"

namespace {

using namespace layouttest;

// `program` is the program folder's copy and `userCalib()` the user's file; `upgrade()` merges the
// first into the second.
class CalibUpgradeTest : public LayoutTest {
protected:
    std::string program;
    void SetUp() override { makeFiles(); }
    // Both copies with their nine calibration tables, empty.
    void makeFiles() {
        installEmptyCalibration();
        program = home.path("program.sqset");
        ::unlink(program.c_str());
        // The program copy gets the nine tables Wel1 to Wel9, all empty.
        for (int n = 1; n <= 9; ++n) createCalibTable(program, "Wel" + std::to_string(n));
    }
    // Argument order is program copy first, user's file second.
    bool upgrade() { return fn.bFunCalibCheckChanges(program, userCalib()); }
    // One string per row, with name, x1, font_name and version joined by "|", as the expected
    // values show.
    std::vector<std::string> entries(const std::string& table) {
        return rows(userCalib(), "select name, x1, font_name, version from " + table);
    }
    // SQLite's LIKE ignores ASCII letter case, so this also lists stale names such as "wel4_tmp".
    std::vector<std::string> workTables() {
        return rows(userCalib(), "select name from sqlite_master where name like '%_TMP%'");
    }
};

TEST_F(CalibUpgradeTest, MergesEntryByEntryByVersion) {
    // Wel1: the program's entries decide the table; versions decide each entry.
    entry(program, "Wel1", "lower", 5, 500);
    entry(program, "Wel1", "equal", 3, 300);
    entry(program, "Wel1", "higher", 2, 200);
    entry(program, "Wel1", "shipped only", 0, 100);
    entry(userCalib(), "Wel1", "user only", 9, 900);
    entry(userCalib(), "Wel1", "higher", 8, 81, "Font 'Q'");
    entry(userCalib(), "Wel1", "equal", 3, 31, "O'Brien");
    entry(userCalib(), "Wel1", "lower", 4, 41);
    // Inserted directly so font_name is NULL; the user's v6 beats program v1, and the result shows
    // the empty font.
    sql(userCalib(), "insert into Wel1(name, x1, version) values('null font', 7, 6)");
    entry(program, "Wel1", "null font", 1, 1);
    // Two user entries of one name: the first one is the user's.
    entry(userCalib(), "Wel1", "twice", 9, 91);
    entry(userCalib(), "Wel1", "twice", 1, 11);
    entry(program, "Wel1", "twice", 5, 50);
    // Wel2: nothing newer, so the user's table stays whole.
    entry(program, "Wel2", "same", 1, 10);
    entry(userCalib(), "Wel2", "same", 1, 11);
    entry(userCalib(), "Wel2", "kept", 0, 12);
    // Wel3 only in the program copy; Wel4 empty in both and missing from the user's.
    sql(userCalib(), "drop table Wel3; drop table Wel4");
    entry(program, "Wel3", "new", 1, 30);

    ASSERT_TRUE(upgrade()) << lastError();
    EXPECT_EQ(entries("Wel1"), std::vector<std::string>({"lower|500|Arial|5", "equal|31|O'Brien|3",
                                                         "higher|81|Font 'Q'|8", "shipped only|100|Arial|0",
                                                         "null font|7||6", "twice|91|Arial|9"}));
    EXPECT_EQ(entries("Wel2"), std::vector<std::string>({"same|11|Arial|1", "kept|12|Arial|0"}));
    EXPECT_EQ(entries("Wel3"), std::vector<std::string>({"new|30|Arial|1"}));
    EXPECT_EQ(tables(userCalib()).size(), 8u);  // Wel4 not created
    EXPECT_TRUE(workTables().empty());
    // A successful run writes nothing to the log.
    EXPECT_TRUE(logRows().empty());

    // A second run changes nothing.
    auto before = rows(userCalib(), "select * from Wel1");
    ASSERT_TRUE(upgrade());
    EXPECT_EQ(rows(userCalib(), "select * from Wel1"), before);
    EXPECT_TRUE(workTables().empty());
}

// Each case states whether the run writes the user's file and what Wel1 then holds. A rebuilt Wel1
// follows the program's entries only, which is why "own" goes whenever Wel1 is taken from the
// program.
TEST_F(CalibUpgradeTest, TheUserFileIsWrittenOnlyWhenTheRunChangesSomething) {
    using Rows = std::vector<std::string>;
    struct Case {
        const char* what;
        std::function<void(const std::string& user, const std::string& program)> prepare;
        bool written;
        Rows wel1;
    } cases[] = {
        {"nothing newer", [](const std::string&, const std::string&) {}, false, {"a|100|Arial|1", "own|50|Arial|0"}},
        {"only older and equal versions",
         [](const std::string&, const std::string& p) { entry(p, "Wel2", "b", 0, 20); },
         false, {"a|100|Arial|1", "own|50|Arial|0"}},
        {"a newer shipped entry",
         [](const std::string&, const std::string& p) { sql(p, "update Wel1 set version=2, x1=200"); },
         true, {"a|200|Arial|2"}},
        {"an entry only the program has",
         [](const std::string&, const std::string& p) { entry(p, "Wel1", "new", 0, 300); },
         true, {"a|100|Arial|1", "new|300|Arial|0"}},
        {"a work table left behind",
         [](const std::string& u, const std::string&) { sql(u, "create table Wel3_TMP(a)"); },
         true, {"a|100|Arial|1", "own|50|Arial|0"}},
        {"a shipped table the user lacks",
         [](const std::string& u, const std::string&) { sql(u, "drop table Wel1"); },
         true, {"a|100|Arial|1"}},
        {"an empty shipped table the user lacks",
         [](const std::string& u, const std::string&) { sql(u, "drop table Wel4"); },
         false, {"a|100|Arial|1", "own|50|Arial|0"}},
        {"a user entry whose name is not text",
         [](const std::string& u, const std::string&) { sql(u, "update Wel1 set name=cast(name as blob) where name='a'"); },
         true, {"a|100|Arial|1"}},
    };
    // Each case starts from fresh files. The program has a v1; the user has a v1, own v0 and Wel2
    // b v1.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        makeFiles();
        entry(program, "Wel1", "a", 1, 100);
        entry(userCalib(), "Wel1", "a", 1, 100);
        entry(userCalib(), "Wel1", "own", 0, 50);
        entry(userCalib(), "Wel2", "b", 1, 21);
        c.prepare(userCalib(), program);
        // Backdating makes a rewrite within the same second still show in the stamp, since a
        // rewrite need not change the bytes.
        testenv::backdate(userCalib());
        const std::string bytes = testenv::readFile(userCalib());
        const testenv::FileStamp stamp = testenv::stampOf(userCalib());

        ASSERT_TRUE(upgrade()) << lastError();
        // Counted as written if either the bytes or the stamp differ.
        EXPECT_EQ(testenv::readFile(userCalib()) != bytes || !(testenv::stampOf(userCalib()) == stamp), c.written);
        EXPECT_EQ(entries("Wel1"), c.wel1);
        // Wel2 never changes: the program's Wel2 is empty or older than the user's b v1.
        EXPECT_EQ(entries("Wel2"), Rows({"b|21|Arial|1"}));
        EXPECT_TRUE(workTables().empty());
        // No rollback journal is left beside the file.
        EXPECT_FALSE(testenv::exists(userCalib() + "-journal"));
    }
}

// The user's Wel5 lacks version, so its "a" counts as -1 and program v0 wins (x1 50). The
// program's Wel6 lacks version, so its entries are -1. The user's "kept" v-1 is equal and stays,
// and "new" comes in with version -1.
TEST_F(CalibUpgradeTest, MissingVersionColumnsReadAsMinusOne) {
    sql(userCalib(), "drop table Wel5; create table Wel5(name TEXT, x1, y1, x2, y2, font_name, font_size, font_align, "
                     "font_style_bold, font_style_italic, font_style_underline, font_style_strike);"
                     "insert into Wel5(name, x1) values('a', 1)");
    entry(program, "Wel5", "a", 0, 50);
    sql(program, "drop table Wel6; create table Wel6(name TEXT, x1, y1, x2, y2, font_name, font_size, font_align, "
                 "font_style_bold, font_style_italic, font_style_underline, font_style_strike);"
                 "insert into Wel6(name, x1) values('kept', 60), ('new', 61)");
    entry(userCalib(), "Wel6", "kept", -1, 6);

    ASSERT_TRUE(upgrade()) << lastError();
    EXPECT_EQ(entries("Wel5"), std::vector<std::string>({"a|50|Arial|0"}));
    EXPECT_EQ(entries("Wel6"), std::vector<std::string>({"kept|6|Arial|-1", "new|61||-1"}));
}

TEST_F(CalibUpgradeTest, AFailingSwapLeavesEveryUserTableWholeAndTheNextStartSucceeds) {
    entry(program, "Wel1", "a", 2, 200);
    entry(program, "Wel2", "b", 2, 220);
    entry(userCalib(), "Wel1", "a", 1, 100);
    entry(userCalib(), "Wel2", "b", 1, 110);
    // Renaming the work table re-checks this view, which fails once Wel2 is dropped:
    // the drop has run when the rename fails.
    sql(userCalib(), "create view v as select * from Wel2");
    // The schema snapshot must match after the failure, so the partial swap is undone as a whole.
    auto before = rows(userCalib(), "select type, name, sql from sqlite_master");

    EXPECT_FALSE(upgrade());
    EXPECT_EQ(lastError().rfind("Błąd podczas próby sprawdzenia kalibracji.\nSQLITE_ERROR[1]: error in view v", 0), 0u) << lastError();
    // One log line only, under the swap's function, not also under the caller.
    ASSERT_EQ(logUtf8().size(), 1u);
    EXPECT_EQ(logUtf8()[0].rfind("bFunChangeCalibDBName()|", 0), 0u);
    EXPECT_EQ(rows(userCalib(), "select type, name, sql from sqlite_master"), before);
    EXPECT_EQ(entries("Wel1"), std::vector<std::string>({"a|100|Arial|1"}));
    EXPECT_EQ(entries("Wel2"), std::vector<std::string>({"b|110|Arial|1"}));

    // Without the view, the next start takes both newer entries and leaves no work table.
    sql(userCalib(), "drop view v");
    ASSERT_TRUE(upgrade()) << lastError();
    EXPECT_EQ(entries("Wel1"), std::vector<std::string>({"a|200|Arial|2"}));
    EXPECT_EQ(entries("Wel2"), std::vector<std::string>({"b|220|Arial|2"}));
    EXPECT_TRUE(workTables().empty());
}

TEST_F(CalibUpgradeTest, AFailingMergeOfTheLastTableChangesNothing) {
    // With or without an entry to take before it, the table that cannot be
    // read fails the run with the merge's own message.
    for (const int shippedVersion : {2, 1}) {
        SCOPED_TRACE(shippedVersion);
        makeFiles();
        const size_t logged = logUtf8().size();
        entry(program, "Wel1", "a", shippedVersion, 200);
        entry(userCalib(), "Wel1", "a", 1, 100);
        entry(program, "Wel9", "x", 1, 900);
        entry(program, "Wel9", "y", 1, 901);
        // Wel9 has no name column, so the look-up of existing entries fails.
        sql(userCalib(), "drop table Wel9; create table Wel9(a)");  // the look-up cannot select by name
        auto before = rows(userCalib(), "select type, name, sql from sqlite_master");

        EXPECT_FALSE(upgrade());
        EXPECT_EQ(lastError().rfind("Błąd podczas próby sprawdzenia kalibracji.Wybranie rekordów do porównania z "
                                    "tablicy docelowej.\nSQLITE_ERROR[1]: no such column: name", 0),
                  0u)
            << lastError();
        // Each pass logs exactly one more line, under the copy function.
        EXPECT_EQ(logUtf8().size(), logged + 1);
        EXPECT_EQ(logUtf8().back().rfind("bFunSqlCopyRecords()|", 0), 0u);
        // Even when Wel1 had a newer entry, nothing is swapped in once a later table fails.
        EXPECT_EQ(rows(userCalib(), "select type, name, sql from sqlite_master"), before);
        EXPECT_EQ(entries("Wel1"), std::vector<std::string>({"a|100|Arial|1"}));
    }
}

TEST_F(CalibUpgradeTest, StaleWorkTablesOfAnInterruptedRunAreNeverReusedAndGoAway) {
    entry(program, "Wel1", "a", 2, 200);
    entry(userCalib(), "Wel1", "a", 1, 100);
    // Stale tables whose names the program uses are filled with junk; Wel4_TMPX is similar but not
    // one of those names.
    sql(userCalib(), "create table Wel1_TMP(junk); insert into Wel1_TMP values('old');"
                     "create table Wel7_TMP(junk); create table Wel4_TMPX(x)");
    // Version 99 would beat any program entry if this stale table were merged.
    entry(userCalib(), "Wel2_TMP", "stale", 99, 1);

    ASSERT_TRUE(upgrade()) << lastError();
    // Wel1 is built from the program's v2, not from the junk in Wel1_TMP.
    EXPECT_EQ(entries("Wel1"), std::vector<std::string>({"a|200|Arial|2"}));
    // Only the program's own work-table names are dropped.
    EXPECT_EQ(workTables(), std::vector<std::string>({"Wel4_TMPX"}));
}

TEST_F(CalibUpgradeTest, StaleWorkTablesInAnyLetterCaseAreDroppedNotMerged) {
    // SQLite takes each of these names for "Wel4_TMP".
    for (const char* stale : {"wel4_tmp", "WEL4_TMP", "Wel4_tmp"}) {
        SCOPED_TRACE(stale);
        makeFiles();
        entry(program, "Wel4", "a", 2, 200);
        entry(userCalib(), "Wel4", "a", 1, 100);
        // The stale table's v9 would beat the program's v2 if it were merged instead of dropped.
        entry(userCalib(), stale, "stary", 9, 900);
        ASSERT_EQ(workTables(), std::vector<std::string>({stale}));

        ASSERT_TRUE(upgrade()) << lastError();
        EXPECT_EQ(entries("Wel4"), std::vector<std::string>({"a|200|Arial|2"}));
        EXPECT_TRUE(workTables().empty());

        // Left by a run with nothing to take, it goes as well.
        entry(userCalib(), stale, "stary", 9, 900);
        ASSERT_TRUE(upgrade()) << lastError();
        EXPECT_TRUE(workTables().empty());
        EXPECT_EQ(entries("Wel4"), std::vector<std::string>({"a|200|Arial|2"}));
    }
}

TEST_F(CalibUpgradeTest, TableNamesFromTheFilesAreNeverRunAsSql) {
    // A backquoted name with an escaped backquote, a semicolon and a DROP statement. Upgrade and
    // clean-up must treat it only as a name.
    const std::string evil = "`v_TMP``;DROP TABLE Wel1;--`";
    entry(program, "Wel1", "a", 2, 200);
    entry(userCalib(), "Wel1", "a", 1, 100);
    sql(userCalib(), "create table " + evil + "(a); insert into " + evil + " values(1)");
    sql(program, "create table " + evil + "(a); insert into " + evil + " values(2)");

    ASSERT_TRUE(upgrade()) << lastError();
    EXPECT_EQ(entries("Wel1"), std::vector<std::string>({"a|200|Arial|2"}));
    // The user's table of that name still holds its own row, not the program's 2.
    EXPECT_EQ(rows(userCalib(), "select * from " + evil), std::vector<std::string>({"1"}));

    fn.vFunDeleteAllTMPTables();
    // Clean-up leaves it as well, Wel1 still has its entry, and nothing is logged.
    EXPECT_EQ(rows(userCalib(), "select * from " + evil), std::vector<std::string>({"1"}));
    EXPECT_EQ(entries("Wel1").size(), 1u);
    EXPECT_TRUE(logRows().empty());
}

TEST_F(CalibUpgradeTest, CleanUpDropsTheWorkTablesOnly) {
    // moje_TMP is not one of the WelN work-table names, so it stays: 9 calibration tables plus
    // moje_TMP make 10.
    sql(userCalib(), "create table Wel3_TMP(a); create table Wel9_TMP(a); create table moje_TMP(a)");
    fn.vFunDeleteAllTMPTables();
    EXPECT_EQ(workTables(), std::vector<std::string>({"moje_TMP"}));
    EXPECT_EQ(tables(userCalib()).size(), 10u);

    ASSERT_EQ(::unlink(userCalib().c_str()), 0);
    // With the file gone, clean-up does not create it and logs the missing-file message instead.
    fn.vFunDeleteAllTMPTables();
    EXPECT_FALSE(testenv::exists(userCalib()));
    EXPECT_EQ(logUtf8().back(), "vFunDeleteAllTMPTables()|Błąd podczas próby sprawdzenia poprawności kalibracji, "
                                "plik nie istnieje:\n" + userCalib());
}

TEST_F(CalibUpgradeTest, MissingOrUnreadableFilesFailWithoutChangingAnything) {
    std::string missing = home.path("brak.sqset");
    const std::string prefix = "Błąd podczas próby sprawdzenia poprawności kalibracji, plik nie istnieje:\n";
    // A missing program copy and a missing user file give the same message naming that path;
    // neither run creates the file.
    EXPECT_FALSE(fn.bFunCalibCheckChanges(missing, userCalib()));
    EXPECT_EQ(lastError(), prefix + missing);
    EXPECT_FALSE(fn.bFunCalibCheckChanges(program, missing));
    EXPECT_EQ(lastError(), prefix + missing);
    EXPECT_FALSE(testenv::exists(missing));
    EXPECT_EQ(logUtf8().back(), "bFunCalibCheckChanges()|" + prefix + missing);

    // Either file unreadable: the run fails, whatever there is to merge.
    const std::string garbage(2048, 'x');
    auto before = testenv::readFile(userCalib());
    testenv::writeFile(program, garbage);
    EXPECT_FALSE(upgrade());
    EXPECT_EQ(lastError().rfind("Błąd podczas próby sprawdzenia zmian kalibracji\n", 0), 0u);
    EXPECT_EQ(logUtf8().back().rfind("bFunCalibCheckChanges()|", 0), 0u);
    EXPECT_EQ(testenv::readFile(userCalib()), before);

    // Both files are rebuilt, then only the user's file is spoiled; the failed run leaves the
    // garbage exactly as it was.
    makeFiles();
    testenv::writeFile(userCalib(), garbage);
    EXPECT_FALSE(upgrade());
    EXPECT_EQ(lastError().rfind("Błąd podczas próby sprawdzenia zmian kalibracji\n", 0), 0u) << lastError();
    EXPECT_EQ(testenv::readFile(userCalib()), garbage);
}

TEST_F(CalibUpgradeTest, ProgramCopyWithoutTablesChangesNothing) {
    std::string empty = home.path("empty.sqset");
    sql(empty, "pragma user_version=1");
    entry(userCalib(), "Wel1", "a", 1, 100);
    auto before = rows(userCalib(), "select type, name, sql from sqlite_master");
    ASSERT_TRUE(fn.bFunCalibCheckChanges(empty, userCalib()));
    EXPECT_EQ(rows(userCalib(), "select type, name, sql from sqlite_master"), before);
    EXPECT_EQ(entries("Wel1").size(), 1u);
}

// Calls the copy step directly. The user file has Wel1_TMP but no Wel1, and the program's Wel1 has
// two entries to take.
TEST_F(CalibUpgradeTest, CopyRecordsReportsTakenEntriesAndColumnReadersMarkMissingColumns) {
    entry(program, "Wel1", "a", 1, 1);
    entry(program, "Wel1", "b", 1, 2);
    sql(userCalib(), "drop table Wel1; create table Wel1_TMP" +
                         std::string("( name  TEXT, x1 INTEGER, y1 INTEGER, x2 INTEGER, y2 INTEGER, font_name TEXT, "
                                     "font_size INTEGER, font_align INTEGER, font_style_bold INTEGER, "
                                     "font_style_italic INTEGER, font_style_underline INTEGER, "
                                     "font_style_strike INTEGER, version INTEGER )"));
    CppSQLite3DB p, u;
    p.OpenFile(program);
    u.OpenFile(userCalib());
    RecordList<structCalibDBUpdate> updates;
    ASSERT_TRUE(fn.bFunSqlCopyRecords(&p, &u, "Wel1", &updates));
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0]->strTableName, "Wel1");
    EXPECT_EQ(updates[0]->strTmpTableName, "Wel1_TMP");
    EXPECT_TRUE(updates[0]->bUpdate);
    // One update record for Wel1, naming its work table, marked for update and counting both
    // copied entries.
    EXPECT_EQ(updates[0]->iRecordsCount, 2);
    EXPECT_TRUE(u.HasTable("Wel1"));  // made by the first entry

    ASSERT_TRUE(fn.bFunSqlCopyRecords(&p, &u, "Wel2", &updates));  // empty: nothing made or listed
    EXPECT_EQ(updates.size(), 1u);

    // Column n is NULL and font_name is not selected, which tests both kinds of absent value.
    CppSQLite3Query q = u.RunQuery("select name, x1, NULL as n from Wel1_TMP");
    EXPECT_EQ(fn.strFunSqlGetStringField(&q, "name"), "a");
    // NULL reads as "" and 0; a column not in the query reads as "SQL_NO_VAL" or -1.
    EXPECT_EQ(fn.strFunSqlGetStringField(&q, "n"), "");
    EXPECT_EQ(fn.strFunSqlGetStringField(&q, "font_name"), "SQL_NO_VAL");
    EXPECT_EQ(fn.iFunSqlGetIntField(&q, "x1"), 1);
    EXPECT_EQ(fn.iFunSqlGetIntField(&q, "n"), 0);
    // The name look-up is case-sensitive: "NAME" is not found, so the result is -1.
    EXPECT_EQ(fn.iFunSqlGetIntField(&q, "NAME"), -1);
}

}  // namespace
