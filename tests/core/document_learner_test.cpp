// Learner tables of a document and the learner list.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <iostream>

#include "core/document_support.h"
#include "storage/TextCodec.h"

using namespace doctest;
using testenv::A;

namespace {

// Fixture for these tests: every document lives under dataDir(), and the helpers build documents
// only through the routines being checked, so a helper's own EXPECT fails first when creation
// breaks.
class LearnerTables : public testenv::DataFolderTest {
protected:
    // An empty document made the way the learner form makes the working copy.
    std::string newDocument(const std::string& name = "data_tmp.sqtmp") {
        // The name defaults to the working-copy file name; tests that need a second document in
        // the same folder pass a different one, as with "pusty.sqwel".
        std::string path = dataDir() + "/" + name;
        // With the last argument true, the existence check creates the file when it is missing,
        // and the 0 confirms that no table named PESEL exists yet.
        EXPECT_EQ(fn.iFunCheckIsStudentExists(path, "PESEL", true), 0);
        return path;
    }
    // The two-learner document every list test starts from.
    std::string twoLearners() {
        std::string path = newDocument();
        // The last argument sets how many rows are built: with 10, the list later holds exactly 10
        // entries. Twenty rows keep these documents small.
        auto first = toList(learnerRows(A("Kowalski"), "Jan", "80010112345", 20));
        auto second = toList(learnerRows(A("Żółkiewska"), A("Łucja"), "90020254321", 20));
        // Table names are "PESEL" followed by the learner's digits, and later tests look them up
        // by exactly these names.
        EXPECT_TRUE(fn.bFunSaveCertData(path, "PESEL80010112345", &first));
        EXPECT_TRUE(fn.bFunSaveCertData(path, "PESEL90020254321", &second));
        return path;
    }
    // Gives the text of the last error the routines wrote, which each failure case compares
    // against a whole expected message.
    std::string error() { return fn.ossError.str(); }
    // The log never holds learner values: names and PESEL digits.
    void expectLogClean() {
        // Checks every log row written so far in the test, including rows from earlier failures.
        for (const auto& row : logRows()) {
            // Besides the two fixture learners, this covers the surname from the fault-injection
            // test and the digits of the table a failed save must not create.
            for (const char* secret : {"80010112345", "90020254321", "Kowalski", "O'Brien", "1122334455"})
                EXPECT_EQ(row.find(secret), std::string::npos) << row;
        }
    }
};

TEST_F(LearnerTables, SaveAndLoadKeepEveryByteAndTheOrder) {
    std::string path = newDocument();
    // Without a count argument there are enough rows for index 7 to exist here and index 200 in
    // the replace test.
    Rows rows = learnerRows(polishText(), A("Zażółć"), "80010112345");
    // A memo value with CR LF line breaks and apostrophes must come back byte for byte, so line
    // endings are not normalised and quotes are not doubled in storage.
    rows.push_back({"WELMINENIE 2", "ZMIENNA_Uwagi_STR1_DATA_MEMO", A("pierwsza linia\r\ndruga 'linia'\r\n")});
    rows.push_back({"WELMINENIE 2", "ZMIENNA_Puste_STR1_DATA_EDIT", ""});
    auto list = toList(rows);

    // The counter starts at zero, so after the save its position equals the number of rows
    // written.
    RecordingProgress bar(RecordingProgress::Wait);
    ASSERT_TRUE(fn.bFunSaveCertData(path, "PESEL80010112345", &list));
    EXPECT_EQ(bar.pos, int(rows.size()));      // one step per row written
    EXPECT_EQ(fromList(list), rows);           // the caller's list is left alone

    // Stored as Windows-1250 bytes with single apostrophes, not as UTF-8.
    Rows stored = storedRows(path, "PESEL80010112345");
    EXPECT_EQ(stored, rows);
    EXPECT_NE(stored[7][2].find("\xAF\xF3\xB3\xE6"), std::string::npos);  // "Żółć"

    // The sentinel row proves that a load appends to the list it is given and does not clear it.
    RecordList<structDataRow> out = toList({{"x", "y", "z"}});
    ASSERT_TRUE(fn.bFunLoadCertData(path, "PESEL80010112345", &out));
    Rows loaded = fromList(out);
    // Expected size is 1 + rows.size(): the sentinel plus every stored row, kept in insertion
    // order.
    ASSERT_EQ(loaded.size(), rows.size() + 1);
    EXPECT_EQ(loaded[0], (Row{"x", "y", "z"}));  // appended after what the list held
    EXPECT_EQ(Rows(loaded.begin() + 1, loaded.end()), rows);
}

TEST_F(LearnerTables, EmptyRowListMakesAnEmptyTableAndLeavesTheBar) {
    std::string path = newDocument();
    RecordList<structDataRow> none;
    RecordingProgress bar(RecordingProgress::Wait);
    // Preset to 5 so an untouched bar can be told apart from one that was reset to 0.
    bar.pos = 5;
    ASSERT_TRUE(fn.bFunSaveCertData(path, "PESEL", &none));
    EXPECT_EQ(bar.pos, 5);
    // 1 means the table exists even though it has no rows, so an empty save still creates the
    // table.
    EXPECT_EQ(fn.iFunCheckIsStudentExists(path, "PESEL", false), 1);
    // Loading the empty table succeeds and appends nothing.
    ASSERT_TRUE(fn.bFunLoadCertData(path, "PESEL", &none));
    EXPECT_TRUE(none.empty());
}

TEST_F(LearnerTables, MissingFileFailsInEveryRoutineAndCreatesNothing) {
    std::string path = dataDir() + "/brak.sqwel";
    // The per-table routines expect this message without a colon after the line break; the list
    // routines tested further down expect one.
    std::string message = A("Plik nie istnieje: \n") + textcodec::pathText(path);
    auto rows = toList(learnerRows("Nowak", "Ewa", "1", 10));
    // Each case pairs the tag a routine writes in the log with a call that returns true only on
    // success. The tags are spelled as each routine writes them, some with "()" and some without.
    struct Case {
        const char* tag;
        std::function<bool()> call;
    } cases[] = {
        {"bFunSaveCertData()", [&] { return fn.bFunSaveCertData(path, "PESEL1", &rows); }},
        {"bFunReplaceCertData()", [&] { return fn.bFunReplaceCertData(path, "PESEL1", &rows); }},
        {"bFunLoadCertData", [&] { return fn.bFunLoadCertData(path, "PESEL1", &rows); }},
        {"bFunDeleteTable", [&] { return fn.bFunDeleteTable(path, "PESEL1"); }},
        {"iFunCheckIsStudentExists", [&] { return fn.iFunCheckIsStudentExists(path, "PESEL1", false) != -1; }},
    };
    // For each case: the call fails, the error text is the exact message, exactly one log row is
    // added with the tag joined by "|", and the file is still absent, so no routine creates it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        std::size_t before = logRows().size();
        EXPECT_FALSE(c.call());
        EXPECT_EQ(error(), message);
        auto log = logRows();
        ASSERT_EQ(log.size(), before + 1);
        EXPECT_EQ(log.back(), std::string(c.tag) + "|" + message);
        EXPECT_FALSE(testenv::exists(path));
    }
    // The failed load appended nothing to the 10 rows it was given.
    EXPECT_EQ(rows.size(), 10u);
}

TEST_F(LearnerTables, ExistingTableIsRefusedAndKept) {
    std::string path = twoLearners();
    Rows before = storedRows(path, "PESEL80010112345");
    auto other = toList(learnerRows("Inny", "Ktos", "80010112345", 5));
    EXPECT_FALSE(fn.bFunSaveCertData(path, "PESEL80010112345", &other));
    // The error shown to the user keeps the full table name.
    EXPECT_EQ(error(), A("Tablica już istnieje: PESEL80010112345"));
    ASSERT_FALSE(logRows().empty());
    // The log hides each digit behind one asterisk: 11 digits become 11 asterisks, and "PESEL5"
    // later becomes "PESEL*".
    EXPECT_EQ(logRows().back(), "bFunSaveCertData()|" + A("Tablica już istnieje: PESEL***********"));
    EXPECT_EQ(storedRows(path, "PESEL80010112345"), before);

    // A name differing only in letter case is the same table to SQLite.
    EXPECT_FALSE(fn.bFunSaveCertData(path, "pesel80010112345", &other));
    EXPECT_EQ(error(), "SQLite exception: SQLITE_ERROR");
    EXPECT_EQ(logRows().back(), "bFunSaveCertData()|SQLite exception: SQLITE_ERROR");
    EXPECT_EQ(storedRows(path, "PESEL80010112345"), before);
    expectLogClean();
}

TEST_F(LearnerTables, ReplaceSwapsTheRowsOrKeepsTheOldOnesWhole) {
    std::string path = twoLearners();
    Rows old = storedRows(path, "PESEL80010112345");

    // Injected fault: a value the statement text cannot carry (a NUL byte cuts
    // the literal), two thirds into the learner's rows.
    Rows bad = learnerRows("O'Brien", "Ann", "80010112345");
    // An explicit length of 8 keeps the NUL inside the string; the const char* constructor would
    // stop at it and give "przed".
    bad[200][2] = std::string("przed\0po", 8);
    auto badList = toList(bad);
    RecordingProgress bar(RecordingProgress::Wait);
    EXPECT_FALSE(fn.bFunReplaceCertData(path, "PESEL80010112345", &badList));
    EXPECT_EQ(error(), "SQLite exception: SQLITE_ERROR");
    EXPECT_EQ(logRows().back(), "bFunReplaceCertData()|SQLite exception: SQLITE_ERROR");
    // Rows 0 to 199 advanced the bar before row 200 failed, and the old rows are still stored in
    // full afterwards.
    EXPECT_EQ(bar.pos, 200);
    EXPECT_EQ(storedRows(path, "PESEL80010112345"), old);

    // The same fault in a plain save leaves no half-written (or empty) table.
    EXPECT_FALSE(fn.bFunSaveCertData(path, "PESEL1122334455", &badList));
    // 0 shows the failed save removed or never committed the new table, so a later save under this
    // name is not refused.
    EXPECT_EQ(fn.iFunCheckIsStudentExists(path, "PESEL1122334455", false), 0);

    // A file that cannot be written fails before anything changes.
    {
        // The braces limit readOnly's lifetime, and the check after the block reads the same file.
        ReadOnlyFile readOnly(path);
        // On systems where the mode change has no effect, such as when running with privileges
        // that ignore it, the case is skipped with a note and not failed.
        if (!readOnly.ok()) std::cerr << "note: the file could not be made read-only; that case is not run\n";
        if (readOnly.ok()) {
            Rows good = learnerRows("Nowy", "Adam", "80010112345");
            auto goodList = toList(good);
            EXPECT_FALSE(fn.bFunReplaceCertData(path, "PESEL80010112345", &goodList));
            EXPECT_EQ(error(), "SQLite exception: SQLITE_READONLY");
        }
    }
    EXPECT_EQ(storedRows(path, "PESEL80010112345"), old);

    // A good replace under a new PESEL drops the table the edit began with.
    Rows renamed = learnerRows("Kowalski", "Jan", "80010199999");
    auto renamedList = toList(renamed);
    // The fourth argument names the table the edit began with. After a successful replace it is
    // dropped, so the learner is not listed twice.
    ASSERT_TRUE(fn.bFunReplaceCertData(path, "PESEL80010199999", &renamedList, "PESEL80010112345"));
    EXPECT_EQ(fn.iFunCheckIsStudentExists(path, "PESEL80010112345", false), 0);
    EXPECT_EQ(storedRows(path, "PESEL80010199999"), renamed);

    // Replacing under a name that differs only in letter case replaces that table.
    auto lower = toList({{"DANE UCZNIA", "Nazwisko_DATA_EDIT", "Kowalski"}});
    // Because SQLite sees both spellings as one table, this replaces the renamed learner's rows
    // with a single row.
    ASSERT_TRUE(fn.bFunReplaceCertData(path, "pesel80010199999", &lower));
    EXPECT_EQ(storedRows(path, "pesel80010199999").size(), 1u);
    expectLogClean();
}

// A row too long for a document is refused in words that say whose text it
// is; the learner's stored rows stay as they were, and the log names no value.
TEST_F(LearnerTables, ARowTooLongToStoreIsRefusedInWordsAndChangesNothing) {
    std::string path = newDocument();
    auto first = toList(learnerRows(A("Kowalski"), "Jan", "80010112345", 3));
    ASSERT_TRUE(fn.bFunSaveCertData(path, "PESEL80010112345", &first));
    const Rows stored = storedRows(path, "PESEL80010112345");
    // 1,048,577 bytes of 'x', one byte more than 2^20.
    const std::string tooLong((1 << 20) + 1, 'x');
    const struct {
        const char* id;
        const char* words;
    } cases[] = {
        {"DANE UCZNIA", "Dane tego słuchacza są zbyt długie, aby je zapisać.\nProszę je skrócić."},
        {"WELMINENIE 3", "Tekst tego zaświadczenia jest zbyt długi, aby go zapisać.\nProszę go skrócić."},
    };
    for (const auto& c : cases) {
        Rows rows = learnerRows(A("Kowalski"), "Jan", "80010112345", 3);
        rows.push_back({c.id, "ZMIENNA_Uwagi_STR1_DATA_MEMO", tooLong});
        auto list = toList(rows);
        // nullptr passes no table to drop, unlike the four-argument call in the replace test.
        EXPECT_FALSE(fn.bFunReplaceCertData(path, "PESEL80010112345", &list, nullptr)) << c.id;
        EXPECT_EQ(error(), A(c.words)) << c.id;
        // Each refusal leaves the three stored rows exactly as they were before the replace.
        EXPECT_EQ(storedRows(path, "PESEL80010112345"), stored) << c.id;
    }
    expectLogClean();
}

TEST_F(LearnerTables, LoadFailures) {
    std::string path = twoLearners();
    RecordList<structDataRow> out;
    EXPECT_FALSE(fn.bFunLoadCertData(path, "PESEL5", &out));
    // Unlike the log, the user-facing error shows the full table name.
    EXPECT_EQ(error(), A("Tablica nie istnieje: \nPESEL5"));
    EXPECT_EQ(logRows().back(), "bFunLoadCertData|" + A("Tablica nie istnieje: \nPESEL*"));
    EXPECT_TRUE(out.empty());

    // A table whose rows cannot be read whole fails instead of giving a blank learner.
    {
        CppSQLite3DB db;
        db.OpenFile(path);
        // The table has no value column, so reading a row fails in bFunGetValue, which logs under
        // its own tag.
        db.ExecuteStatement("create table `PESEL7`( id TEXT, comp_name TEXT )");
        db.ExecuteStatement("insert into `PESEL7` values( 'DANE UCZNIA', 'Nazwisko_DATA_EDIT' )");
    }
    EXPECT_FALSE(fn.bFunLoadCertData(path, "PESEL7", &out));
    EXPECT_EQ(error(), "SQL exception: \nCPPSQLITE_ERROR");
    EXPECT_EQ(logRows().back(), "bFunGetValue|SQL exception: \nCPPSQLITE_ERROR");
    // The row read before the failure is not appended, so the caller gets no partial learner.
    EXPECT_TRUE(out.empty());

    // Not a database: every routine fails through its exception path.
    std::string junk = dataDir() + "/junk.sqwel";
    // 4096 bytes of 'x' make a file that exists but is not a database, which reaches each
    // routine's exception path and not the missing-file check.
    testenv::writeFile(junk, std::string(4096, 'x'));
    EXPECT_FALSE(fn.bFunLoadCertData(junk, "PESEL", &out));
    EXPECT_EQ(error(), "SQL exception: \nUNKNOWN_ERROR");
    EXPECT_EQ(logRows().back(), "bFunLoadCertData()|SQL exception: \nUNKNOWN_ERROR");
    EXPECT_FALSE(fn.bFunDeleteTable(junk, "PESEL"));
    EXPECT_EQ(logRows().back(), "bFunDeleteTable()|SQL exception: \nUNKNOWN_ERROR");
    EXPECT_EQ(fn.iFunCheckIsStudentExists(junk, "PESEL", false), -1);
    EXPECT_EQ(logRows().back(), "iFunCheckIsStudentExists|SQLite exception: \nUNKNOWN_ERROR");
    EXPECT_FALSE(fn.bFunSaveCertData(junk, "PESEL", &out));
    // The save routine formats its message without the line break that the others use.
    EXPECT_EQ(logRows().back(), "bFunSaveCertData()|SQLite exception: UNKNOWN_ERROR");
    // No routine rewrites or truncates the file it could not open as a database.
    EXPECT_EQ(testenv::readFile(junk), std::string(4096, 'x'));
}

TEST_F(LearnerTables, DeleteAndExistsTest) {
    std::string path = twoLearners();
    struct stat st;
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    // Permission bits 0600: read and write for the owner only, none for group or others.
    EXPECT_EQ(st.st_mode & 0777, 0600u);  // made by the existence test: owner only
    std::string before = testenv::readFile(path);
    // Deleting a table that does not exist counts as success and leaves every byte of the file
    // unchanged.
    EXPECT_TRUE(fn.bFunDeleteTable(path, "PESEL404"));
    EXPECT_EQ(testenv::readFile(path), before);

    EXPECT_EQ(fn.iFunCheckIsStudentExists(path, "PESEL80010112345", false), 1);
    EXPECT_TRUE(fn.bFunDeleteTable(path, "PESEL80010112345"));
    EXPECT_EQ(fn.iFunCheckIsStudentExists(path, "PESEL80010112345", false), 0);
    EXPECT_EQ(fn.iFunCheckIsStudentExists(path, "PESEL90020254321", false), 1);

    // A backquote in a name read from a document stays part of one identifier.
    std::string odd = "PESEL`; drop table `PESEL90020254321";
    auto rows = toList({{"DANE UCZNIA", "Nazwisko_DATA_EDIT", "X"}});
    ASSERT_TRUE(fn.bFunSaveCertData(path, odd, &rows));
    EXPECT_EQ(fn.iFunCheckIsStudentExists(path, odd, false), 1);
    EXPECT_TRUE(fn.bFunDeleteTable(path, odd));
    EXPECT_EQ(fn.iFunCheckIsStudentExists(path, odd, false), 0);
    EXPECT_EQ(fn.iFunCheckIsStudentExists(path, "PESEL90020254321", false), 1);
}

TEST_F(LearnerTables, GetValue) {
    std::string path = newDocument();
    CppSQLite3DB db;
    db.OpenFile(path);
    // 'a''b' is SQL quoting for a'b, so the value read back has one apostrophe.
    CppSQLite3Query q = db.RunQuery("select NULL as value, 'a''b' as id");
    std::string out = "old";
    // A NULL column reads as an empty string and not as a failure.
    EXPECT_TRUE(fn.bFunGetValue(&q, "value", &out));
    EXPECT_EQ(out, "");
    EXPECT_TRUE(fn.bFunGetValue(&q, "id", &out));
    EXPECT_EQ(out, "a'b");
    // An unknown column fails and leaves the output as it was.
    EXPECT_FALSE(fn.bFunGetValue(&q, "comp_name", &out));
    EXPECT_EQ(out, "a'b");
    EXPECT_EQ(error(), "SQL exception: \nCPPSQLITE_ERROR");
    EXPECT_EQ(logRows().back(), "bFunGetValue|SQL exception: \nCPPSQLITE_ERROR");
}

// ---------------------------------------------------------------------------------------
TEST_F(LearnerTables, StudentsListOfTheTwoLearnerDocument) {
    std::string path = twoLearners();
    RecordList<structStudentListItem> out;
    // The preset item checks that the learner list is appended to, not replaced.
    out.push_back(std::make_unique<structStudentListItem>(structStudentListItem{"kept", "T"}));
    ASSERT_TRUE(fn.bFunGetStudentsList(path, &out));
    ASSERT_EQ(out.size(), 3u);
    EXPECT_EQ(out[0]->display, "kept");
    // Display text is surname, one space, first name. With either part missing, the space still
    // appears: "Nowak " and " ".
    EXPECT_EQ(out[1]->display, A("Kowalski Jan"));
    EXPECT_EQ(out[1]->table, "PESEL80010112345");
    EXPECT_EQ(out[2]->display, A("Żółkiewska Łucja"));
    EXPECT_EQ(out[2]->table, "PESEL90020254321");

    // Missing name rows: the space stays.
    auto onlySurname = toList({{"DANE UCZNIA", "Nazwisko_DATA_EDIT", "Nowak"}});
    RecordList<structDataRow> none;
    ASSERT_TRUE(fn.bFunSaveCertData(path, "PESEL3", &onlySurname));
    ASSERT_TRUE(fn.bFunSaveCertData(path, "PESEL4", &none));
    // An index is not a learner and does not stop the list.
    {
        CppSQLite3DB db;
        db.OpenFile(path);
        // The index on PESEL3 is skipped and does not end the list early, while a foreign table
        // does, as the next test shows.
        db.ExecuteStatement("create index `ix` on `PESEL3`( comp_name )");
    }
    RecordList<structStudentListItem> list;
    ASSERT_TRUE(fn.bFunGetStudentsList(path, &list)) << error();
    ASSERT_EQ(list.size(), 4u);
    EXPECT_EQ(list[2]->display, "Nowak ");
    EXPECT_EQ(list[3]->display, " ");

    // A view or trigger, which no document has, makes the list refuse the
    // file and say what is in it; the table list still names everything.
    {
        CppSQLite3DB db;
        db.OpenFile(path);
        db.ExecuteStatement("create view `widok` as select * from `PESEL3`");
        db.ExecuteStatement("create trigger `trg` after insert on `PESEL3` begin select 1; end");
    }
    list.clear();
    EXPECT_FALSE(fn.bFunGetStudentsList(path, &list));
    // The refusal comes before any learner is appended, so the cleared list stays empty.
    EXPECT_TRUE(list.empty());
    std::string refused = A("Plik nie jest dokumentem programu: zawiera widok „widok”.\n"
                            "Plik nie został odczytany ani zmieniony.");
    EXPECT_EQ(error(), refused);
    EXPECT_EQ(logRows().back(), "bFunGetStudentsList|" + refused);

    RecordList<structTableListItem> tables;
    ASSERT_TRUE(fn.bFunGetTableList(path, &tables));
    std::vector<std::string> names;
    for (const auto& t : tables) names.push_back(t->name);
    // The table list returns every schema object name, including the index, view and trigger, in
    // the order they were created.
    EXPECT_EQ(names, (std::vector<std::string>{"PESEL80010112345", "PESEL90020254321", "PESEL3", "PESEL4", "ix",
                                               "widok", "trg"}));
}

TEST_F(LearnerTables, ListsOfMissingEmptyAndForeignFiles) {
    std::string missing = dataDir() + "/brak.sqwel";
    // Both list routines report a missing file with this text, which has a colon after the line
    // break.
    std::string message = A("Plik nie istnieje: \n:") + textcodec::pathText(missing);
    RecordList<structTableListItem> tables;
    RecordList<structStudentListItem> learners;
    EXPECT_FALSE(fn.bFunGetTableList(missing, &tables));
    EXPECT_EQ(error(), message);
    EXPECT_FALSE(fn.bFunGetStudentsList(missing, &learners));
    EXPECT_EQ(error(), message);
    // The learner list's failure is logged under the table-list tag, so both log rows are
    // identical.
    EXPECT_EQ(logRows(), (std::vector<std::string>{"bFunGetTableList|" + message, "bFunGetTableList|" + message}));
    EXPECT_FALSE(testenv::exists(missing));

    // A freshly created document holds no tables, so both lists succeed and stay empty.
    std::string empty = newDocument("pusty.sqwel");
    EXPECT_TRUE(fn.bFunGetTableList(empty, &tables));
    EXPECT_TRUE(fn.bFunGetStudentsList(empty, &learners));
    EXPECT_TRUE(tables.empty());
    EXPECT_TRUE(learners.empty());

    std::string junk = dataDir() + "/junk.sqwel";
    testenv::writeFile(junk, std::string(4096, 'x'));
    EXPECT_FALSE(fn.bFunGetTableList(junk, &tables));
    EXPECT_EQ(error(), "SQL exception: \nUNKNOWN_ERROR");
    EXPECT_EQ(logRows().back(), "bFunGetTableList|SQL exception: \nUNKNOWN_ERROR");

    // A table that is no learner table stops the list after the learners before it.
    std::string path = twoLearners();
    {
        CppSQLite3DB db;
        db.OpenFile(path);
        // A table without the learner columns, created after the two learners.
        db.ExecuteStatement("create table `obca`( a TEXT )");
    }
    EXPECT_FALSE(fn.bFunGetStudentsList(path, &learners));
    EXPECT_EQ(error(), "SQL exception: \nSQLITE_ERROR");
    EXPECT_EQ(logRows().back(), "bFunGetStudentsList|SQL exception: \nSQLITE_ERROR");
    // The two learners listed before the foreign table are kept in the list even though the call
    // fails.
    EXPECT_EQ(learners.size(), 2u);
}

}  // namespace
