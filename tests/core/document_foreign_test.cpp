// Documents made outside the program: schema that computes, values past the
// length limit, names taken by other objects, a log that cannot be written.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <functional>

#include "core/document_support.h"
#include "storage/TextCodec.h"

using namespace doctest;
using testenv::A;

namespace {

class ForeignDocument : public testenv::DataFolderTest {
protected:
    // Makes an empty document in the data folder: with the create flag, iFunCheckIsStudentExists
    // returns 0 when the file can be had but the table is absent, 1 when the table exists, and -1
    // on failure.
    std::string document() {
        std::string path = dataDir() + "/data_tmp.sqtmp";
        EXPECT_EQ(fn.iFunCheckIsStudentExists(path, "PESEL", true), 0);
        return path;
    }
    // Each SQL text runs on a connection of its own, which goes out of scope on return, so the
    // routine under test is the file's only user afterwards.
    static void sql(const std::string& path, const std::string& text) {
        CppSQLite3DB db;
        db.OpenFile(path);
        db.ExecuteStatement(text);
    }
    std::string error() { return fn.ossError.str(); }
};

// Each routine a document goes through, as the main window and the forms call them.
struct Routine {
    const char* tag;
    // A routine reports success as true; for iFunCheckIsStudentExists, any result from 0 up counts
    // as success.
    std::function<bool(classFunction&, const std::string&)> run;
};
std::vector<Routine> everyRoutine() {
    return {
        {"bFunGetStudentsList",
         [](classFunction& f, const std::string& p) {
             RecordList<structStudentListItem> out;
             return f.bFunGetStudentsList(p, &out);
         }},
        {"bFunLoadCertData",
         [](classFunction& f, const std::string& p) {
             RecordList<structDataRow> out;
             bool ok = f.bFunLoadCertData(p, "PESEL1", &out);
             // A refused load must also leave the output list empty.
             EXPECT_TRUE(out.empty());
             return ok;
         }},
        {"bFunSaveCertData()",
         [](classFunction& f, const std::string& p) {
             auto rows = toList({{"DANE UCZNIA", "Nazwisko_DATA_EDIT", "Nowak"}});
             return f.bFunSaveCertData(p, "PESEL2", &rows);
         }},
        {"bFunReplaceCertData()",
         [](classFunction& f, const std::string& p) {
             auto rows = toList({{"DANE UCZNIA", "Nazwisko_DATA_EDIT", "Nowak"}});
             // The table is replaced under the same name it already has.
             return f.bFunReplaceCertData(p, "PESEL1", &rows, "PESEL1");
         }},
        {"bFunDeleteTable", [](classFunction& f, const std::string& p) { return f.bFunDeleteTable(p, "PESEL1"); }},
        {"iFunCheckIsStudentExists",
         [](classFunction& f, const std::string& p) { return f.iFunCheckIsStudentExists(p, "PESEL1", false) >= 0; }},
    };
}

// Each schema case gets three rows; every routine must fail with one message naming the offending
// object, log it under its own tag, and leave the file's bytes as they were.
TEST_F(ForeignDocument, SchemaThatComputesIsRefusedByEveryRoutineWithoutReadingIt) {
    // A few rows whose value column computes 50 MB each: read, they would
    // take gigabytes.
    const std::string computed = "printf('%.*c', 50000000, 'x')";
    struct Case {
        const char* what;
        std::string schema;
        std::string shown;  // what the message names, UTF-8
    } cases[] = {
        {"stored computed column",
         "create table `PESEL1`( id TEXT, comp_name TEXT, value TEXT GENERATED ALWAYS AS (upper(comp_name)) STORED )",
         "tablicę z kolumną wyliczaną „PESEL1”"},
        {"virtual computed column",
         "create table `PESEL1`( id TEXT, comp_name TEXT, value TEXT AS (" + computed + ") )",
         "tablicę z kolumną wyliczaną „PESEL1”"},
        {"view", "create table `PESEL1`( id TEXT, comp_name TEXT, value TEXT ); create view `PESEL9` as select 1",
         "widok „PESEL9”"},
        {"trigger",
         "create table `PESEL1`( id TEXT, comp_name TEXT, value TEXT ); create trigger `t` after insert on `PESEL1` "
         "begin delete from `PESEL1`; end",
         "wyzwalacz „t”"},
        {"virtual table",
         "create table `PESEL1`( id TEXT, comp_name TEXT, value TEXT ); create virtual table `PESEL5` using "
         "fts4(a)",
         "tablicę wirtualną „PESEL5”"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = document();
        sql(path, c.schema);
        // Only id and comp_name are set, so value is either computed or NULL.
        sql(path, "insert into `PESEL1`( id, comp_name ) values( 'DANE UCZNIA', 'Nazwisko_DATA_EDIT' ), "
                  "( 'DANE UCZNIA', 'Imie_DATA_EDIT' ), ( 'WELMINENIE 1', 'A_DATA_EDIT' )");
        // A byte snapshot of the file, compared after all routines have run to prove that none of
        // them wrote to it.
        std::string before = testenv::readFile(path);
        std::string message = A("Plik nie jest dokumentem programu: zawiera ") + A(c.shown.c_str()) +
                              A(".\nPlik nie został odczytany ani zmieniony.");
        for (const auto& r : everyRoutine()) {
            SCOPED_TRACE(r.tag);
            EXPECT_FALSE(r.run(fn, path));
            EXPECT_EQ(error(), message);
            // Asserted so that back() is never called on an empty log.
            ASSERT_FALSE(logRows().empty());
            // Learner table names are masked in the log as everywhere.
            std::string logged = message;
            fn.vFunStrReplaceAll(logged, "PESEL1", "PESEL*");
            fn.vFunStrReplaceAll(logged, "PESEL5", "PESEL*");
            fn.vFunStrReplaceAll(logged, "PESEL9", "PESEL*");
            // Tags are used as written, some with "()" and some without, because each routine logs
            // under its own name.
            EXPECT_EQ(logRows().back(), std::string(r.tag) + "|" + logged);
        }
        EXPECT_EQ(testenv::readFile(path), before);
        // The file is removed so that the next case's document() starts from a fresh file.
        ASSERT_EQ(::unlink(path.c_str()), 0);
    }
}

TEST_F(ForeignDocument, OneValueIsReadUpToTheLengthLimit) {
    std::string path = document();
    // kForeignValueLimit is the longest value a document's connection reads; a value of exactly
    // that length loads whole.
    const int limit = CppSQLite3DB::kForeignValueLimit;
    sql(path, "create table `PESEL1`( id TEXT, comp_name TEXT, value TEXT )");
    sql(path, "insert into `PESEL1` values( 'DANE UCZNIA', 'Uwagi_DATA_MEMO', printf('%.*c', " +
                  std::to_string(limit) + ", 'x') )");
    RecordList<structDataRow> out;
    ASSERT_TRUE(fn.bFunLoadCertData(path, "PESEL1", &out)) << error();
    ASSERT_EQ(out.size(), 1u);
    EXPECT_EQ(out[0]->value.size(), std::size_t(limit));

    // A longer one fails the load with SQLite's code instead of taking what it asks for.
    sql(path, "insert into `PESEL1` values( 'DANE UCZNIA', 'Inne_DATA_MEMO', printf('%.*c', " +
                  std::to_string(limit + 1) + ", 'x') )");
    out.clear();
    // One byte more makes the whole load fail rather than return a cut value.
    EXPECT_FALSE(fn.bFunLoadCertData(path, "PESEL1", &out));
    // The message ends with SQLite's code name alone, without a bracketed number.
    EXPECT_EQ(error(), "SQL exception: \nSQLITE_TOOBIG");
    EXPECT_EQ(logRows().back(), "bFunLoadCertData()|SQL exception: \nSQLITE_TOOBIG");
}

TEST_F(ForeignDocument, SaveNamesWhatBearsTheLearnersTableName) {
    struct Case {
        const char* what;
        const char* schema;
        const char* shown;  // UTF-8
    } cases[] = {
        {"view", "create view `pesel1` as select 1",
         "Plik nie jest dokumentem programu: zawiera widok „pesel1”.\nPlik nie został odczytany ani zmieniony."},
        {"index",
         "create table `PESEL7`( id TEXT, comp_name TEXT, value TEXT ); create index `pesel1` on `PESEL7`( id )",
         "Tablicy ucznia „PESEL1” nie można zapisać: w pliku jest już indeks o tej nazwie."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string path = document();
        sql(path, c.schema);
        std::string before = testenv::readFile(path);
        // The save and the replace must both refuse, with the same message for each case.
        for (bool replace : {false, true}) {
            auto rows = toList({{"DANE UCZNIA", "Nazwisko_DATA_EDIT", "Nowak"}});
            EXPECT_FALSE(replace ? fn.bFunReplaceCertData(path, "PESEL1", &rows, "PESEL1")
                                 : fn.bFunSaveCertData(path, "PESEL1", &rows));
            EXPECT_EQ(error(), A(c.shown));
            // On refusal the rows list is not taken over: it still holds its one row.
            EXPECT_EQ(rows.size(), 1u);
        }
        EXPECT_EQ(testenv::readFile(path), before);
        ASSERT_EQ(::unlink(path.c_str()), 0);
    }
}

TEST_F(ForeignDocument, ALogThatCannotBeWrittenLeavesItsOwnText) {
    std::string path = document();
    auto rows = toList({{"DANE UCZNIA", "Nazwisko_DATA_EDIT", "Nowak"}});
    ASSERT_TRUE(fn.bFunSaveCertData(path, "PESEL1", &rows));
    // The log file is replaced by bytes that do not form a database, so every attempt to log
    // fails.
    testenv::writeFile(dataDir() + "/logs.sqdb", std::string(4096, 'z'));  // not a database
    // The failed log write overwrites the routine's own message, so this text, with no space
    // before the line feed, is what ossError holds.
    const std::string logFailed = "SQL exception:\nUNKNOWN_ERROR";

    RecordList<structDataRow> out;
    // PESEL404 has no table, so the load fails and then its log write fails too.
    EXPECT_FALSE(fn.bFunLoadCertData(path, "PESEL404", &out));
    EXPECT_EQ(error(), logFailed);
    auto again = toList({{"DANE UCZNIA", "Nazwisko_DATA_EDIT", "Nowak"}});
    EXPECT_FALSE(fn.bFunSaveCertData(path, "PESEL1", &again));
    EXPECT_EQ(error(), logFailed);
    // The learner writer of the import shows SQLite's whole text and logs
    // only the code: the failed log still has the last word.
    RecordList<structDataRow> none;
    // The empty list still fails, because table PESEL1 already exists in the file.
    EXPECT_FALSE(fn.bFunWriteStudentDataToDB("PESEL1", &none, path));
    EXPECT_EQ(error(), logFailed);
}

TEST_F(ForeignDocument, ExistsTestThatCannotCreateTheFileReportsSqlitesCode) {
    std::string path = dataDir() + "/brak/data_tmp.sqtmp";
    // The folder "brak" does not exist, so creating the file fails with SQLITE_CANTOPEN, -1 is
    // returned, and no file is left behind.
    EXPECT_EQ(fn.iFunCheckIsStudentExists(path, "PESEL1", true), -1);
    EXPECT_EQ(error(), "SQLite exception: \nSQLITE_CANTOPEN");
    EXPECT_EQ(logRows().back(), "iFunCheckIsStudentExists|SQLite exception: \nSQLITE_CANTOPEN");
    EXPECT_FALSE(testenv::exists(path));

    // Without the create flag a missing file is still "Plik nie istnieje".
    EXPECT_EQ(fn.iFunCheckIsStudentExists(path, "PESEL1", false), -1);
    // Without the create flag, the missing-file check comes first and names the path in the
    // program's code page.
    EXPECT_EQ(error(), A("Plik nie istnieje: \n") + textcodec::pathText(path));
}

}  // namespace
