// The school-data templates file and the city and province lists.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include "core/document_support.h"
#include "storage/TextCodec.h"

using namespace doctest;
using testenv::A;

namespace {

class Templates : public testenv::DataFolderTest {
protected:
    Rows school(const std::string& name) {
        return {{"DANE SZKOLY", "NazwaSzkoly_DATA_EDIT", name},
                {"DANE SZKOLY", "Adres_DATA_EDIT", A("ul. Żeromskiego 5, Łódź")},
                {"DANE SZKOLY", "Miasto_DATA_EDIT", ""}};
    }
    std::string error() { return fn.ossError.str(); }
};

// The template path lookup does more than return a path: on first use it creates the settings
// folder with owner-only rights and an empty file inside it, and it keeps returning that same path
// afterwards.
TEST_F(Templates, FirstUseCreatesTheFolderAndAnEmptyFile) {
    std::string dir = dataDir() + "/ustawienia";
    ASSERT_FALSE(testenv::exists(dir));
    std::string path = fn.strFunGetTemplateFilePath();
    EXPECT_EQ(path, dir + "/szablony.sqset");
    EXPECT_TRUE(testenv::exists(path));
    struct stat st;
    ASSERT_EQ(::stat(dir.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    // The list starts with a stale row, so the test can prove that a read replaces the list's
    // contents instead of appending to them.
    RecordList<structDataRow> out = toList({{"stale", "", ""}});
    EXPECT_TRUE(fn.bFunSqlTemplateReadData(path, "school_data", &out));
    EXPECT_TRUE(out.empty());
    // A freshly made, empty file reads as success with no rows, and nothing is written to the log.
    EXPECT_TRUE(logRows().empty());
    EXPECT_EQ(fn.strFunGetTemplateFilePath(), path);
}

// Each write is a full replacement: after two writes only the second set of rows remains, and it
// reads back in insertion order.
TEST_F(Templates, WriteReplacesTheTableAndReadsBackInOrder) {
    std::string path = fn.strFunGetTemplateFilePath();
    // The school name holds apostrophes, so the write has to quote them correctly.
    auto first = toList(school(A("Szkoła im. 'Orła Białego'")));
    ASSERT_TRUE(fn.bFunSqlTemplateWriteData(path, "school_data", &first));
    // The second set takes the Polish test text as its name, and pop_back drops the empty-value
    // row. The shorter list then proves that the old third row is gone.
    Rows second = school(polishText());
    second.pop_back();
    auto secondList = toList(second);
    ASSERT_TRUE(fn.bFunSqlTemplateWriteData(path, "school_data", &secondList));

    RecordList<structDataRow> out;
    ASSERT_TRUE(fn.bFunSqlTemplateReadData(path, "school_data", &out));
    EXPECT_EQ(fromList(out), second);
    // storedRows reads the file with bare statements, so this checks the stored rows themselves
    // and not only a round trip through the store's own reader.
    EXPECT_EQ(storedRows(path, "school_data"), second);

    RecordList<structDataRow> none;
    // An empty list still leaves the table in place, because the bare insert below depends on it
    // existing.
    ASSERT_TRUE(fn.bFunSqlTemplateWriteData(path, "school_data", &none));
    ASSERT_TRUE(fn.bFunSqlTemplateReadData(path, "school_data", &out));
    EXPECT_TRUE(out.empty());

    // NULL columns read as empty texts.
    {
        // The bare handle lives in its own scope, so it is closed before the store reads the file
        // again.
        CppSQLite3DB db;
        db.OpenFile(path);
        db.ExecuteStatement("insert into `school_data` values( NULL, 'X_DATA_EDIT', NULL )");
    }
    ASSERT_TRUE(fn.bFunSqlTemplateReadData(path, "school_data", &out));
    EXPECT_EQ(fromList(out), (Rows{{"", "X_DATA_EDIT", ""}}));
}

TEST_F(Templates, FailedWriteKeepsThePreviousTemplate) {
    std::string path = fn.strFunGetTemplateFilePath();
    Rows good = school("Liceum");
    auto goodList = toList(good);
    ASSERT_TRUE(fn.bFunSqlTemplateWriteData(path, "school_data", &goodList));

    // A row whose text the statement cannot carry fails after the drop and the first row.
    Rows bad = school("Technikum");
    // An embedded NUL byte goes into the second row's value.
    bad[1][2] = std::string("a\0b", 3);
    auto badList = toList(bad);
    EXPECT_FALSE(fn.bFunSqlTemplateWriteData(path, "school_data", &badList));
    EXPECT_EQ(error(), "SqlException\nSQLITE_ERROR");
    EXPECT_EQ(logRows().back(), "bFunSqlTemplateWriteData()|SqlException\nSQLITE_ERROR");
    // Both the drop and the first insert of the failed write leave no trace: the file still holds
    // the good rows.
    EXPECT_EQ(storedRows(path, "school_data"), good);

    // A file that cannot be written: the drop fails and says so.
    {
        // The guard makes the file unwritable, with chmod 0400 or, when running as root, the
        // immutable flag. It restores write access when the scope ends. When neither method works,
        // the case is skipped.
        ReadOnlyFile readOnly(path);
        if (!readOnly.ok()) GTEST_SKIP() << "the file could not be made read-only";
        auto list = toList(school("Gimnazjum"));
        EXPECT_FALSE(fn.bFunSqlTemplateWriteData(path, "school_data", &list));
        std::string message = A("Błąd podczas próby kasowania tablicy \"school_data\"");
        EXPECT_EQ(error(), message);
        EXPECT_EQ(logRows().back(), "bFunSqlTemplateWriteData()|" + message);
    }
    // Once the guard has restored write access, the failed drop has left the good rows untouched.
    EXPECT_EQ(storedRows(path, "school_data"), good);
}

// For a missing file, both the write and the read fail without creating the file. Their messages
// differ only in the write's doubled newline.
TEST_F(Templates, MissingOrForeignFile) {
    std::string missing = dataDir() + "/brak.sqset";
    auto list = toList(school("X"));
    EXPECT_FALSE(fn.bFunSqlTemplateWriteData(missing, "school_data", &list));
    std::string writeMessage = A("Plik nie istnieje.\n\n") + textcodec::pathText(missing);
    EXPECT_EQ(error(), writeMessage);
    EXPECT_FALSE(fn.bFunSqlTemplateReadData(missing, "school_data", &list));
    std::string readMessage = A("Plik nie istnieje.\n") + textcodec::pathText(missing);
    EXPECT_EQ(error(), readMessage);
    // The failed read leaves the list alone, so it still holds the three rows built from
    // school("X").
    EXPECT_EQ(list.size(), 3u);  // untouched
    // Each failure adds one log entry of the form "function()|message", and the entries appear in
    // call order.
    EXPECT_EQ(logRows(), (std::vector<std::string>{"bFunSqlTemplateWriteData()|" + writeMessage,
                                                   "bFunSqlTemplateReadData()|" + readMessage}));
    EXPECT_FALSE(testenv::exists(missing));

    std::string junk = dataDir() + "/junk.sqset";
    // A file of 4096 'x' bytes is no SQLite database. Reading it reports UNKNOWN_ERROR.
    testenv::writeFile(junk, std::string(4096, 'x'));
    EXPECT_FALSE(fn.bFunSqlTemplateReadData(junk, "school_data", &list));
    EXPECT_EQ(error(), "SqlException\nUNKNOWN_ERROR");
    EXPECT_EQ(logRows().back(), "bFunSqlTemplateReadData()|SqlException\nUNKNOWN_ERROR");
}

// ---------------------------------------------------------------------------------------
class CityProvince : public testenv::DataFolderTest {
protected:
    std::string error() { return fn.ossError.str(); }
    // Kind bundles one list table with member-function pointers to its load and add calls, plus
    // the tags their log entries start with. This lets each test run the same steps for city and
    // then province.
    struct Kind {
        const char* table;
        bool (classFunction::*load)(std::vector<std::string>*);
        bool (classFunction::*add)(std::string);
        const char* loadTag;
        const char* addTag;
    };
    static std::vector<Kind> kinds() {
        return {{"city", &classFunction::bFunStudentDataLoadCityList, &classFunction::bFunStudentDataAddCity,
                 "bFunStudentDataLoadCityList()", "bFunStudentDataAddCity()"},
                {"province", &classFunction::bFunStudentDataLoadProvinceList,
                 &classFunction::bFunStudentDataAddProvince, "bFunStudentDataLoadProvinceList()",
                 "bFunStudentDataAddProvince()"}};
    }
};

// The shipped city and province tables start empty: the stale item is cleared, and loading
// succeeds.
TEST_F(CityProvince, ShippedSettingsListsGrowWithoutRepeats) {
    installShippedSettings();
    for (const auto& k : kinds()) {
        SCOPED_TRACE(k.table);
        std::vector<std::string> items = {"stare"};
        ASSERT_TRUE((fn.*k.load)(&items)) << error();
        EXPECT_TRUE(items.empty());

        // The names include a repeated Łódź, two empty names and a lowercase kraków, and every add
        // reports success.
        for (const char* name : {"Łódź", "Kraków", "Ostrów 'Wlkp.'", "Łódź", "", "", "kraków"})
            EXPECT_TRUE((fn.*k.add)(A(name))) << name;
        ASSERT_TRUE((fn.*k.load)(&items));
        // Byte order of the stored Windows-1250 texts; repeats are not stored twice.
        EXPECT_EQ(items, (std::vector<std::string>{"", A("Kraków"), A("Ostrów 'Wlkp.'"), A("kraków"), A("Łódź")}));
    }
    // No call in either pass writes to the log.
    EXPECT_TRUE(logRows().empty());
}

// Without a settings file, load and add both fail with the missing-file message, each logged under
// its own tag. The list is left as it was.
TEST_F(CityProvince, MissingFileOrTable) {
    // The check after the loop confirms that this lookup creates no file.
    std::string path = fn.strFunGetSettingsFilePath(false);
    std::string message = A("Plik nie istnieje.\n") + textcodec::pathText(path);
    for (const auto& k : kinds()) {
        SCOPED_TRACE(k.table);
        std::vector<std::string> items = {"zostaje"};
        EXPECT_FALSE((fn.*k.load)(&items));
        EXPECT_EQ(error(), message);
        EXPECT_EQ(logRows().back(), std::string(k.loadTag) + "|" + message);
        // Only the log is checked for add, because its message matches the load's.
        EXPECT_FALSE((fn.*k.add)("Opole"));
        EXPECT_EQ(logRows().back(), std::string(k.addTag) + "|" + message);
        EXPECT_EQ(items, std::vector<std::string>{"zostaje"});
    }
    EXPECT_FALSE(testenv::exists(path));

    // A settings file without the two tables.
    ASSERT_TRUE(fn.bFunCreateDirWithAccess(dataDir() + "/ustawienia"));
    {
        CppSQLite3DB db;
        db.OpenFile(path);
        // The file gets only a settings table, so both the city and province tables are missing.
        db.ExecuteStatement("create table `settings`( name TEXT, text_value TEXT, int_value INTEGER )");
    }
    for (const auto& k : kinds()) {
        SCOPED_TRACE(k.table);
        std::vector<std::string> items = {"zostaje"};
        EXPECT_FALSE((fn.*k.load)(&items));
        // The missing table surfaces as SQLITE_ERROR with the "Sql exception: " prefix, which
        // differs from the template store's "SqlException\n" form.
        EXPECT_EQ(error(), "Sql exception: SQLITE_ERROR");
        EXPECT_EQ(logRows().back(), std::string(k.loadTag) + "|Sql exception: SQLITE_ERROR");
        EXPECT_EQ(items, std::vector<std::string>{"zostaje"});
        EXPECT_FALSE((fn.*k.add)("Opole"));
        EXPECT_EQ(logRows().back(), std::string(k.addTag) + "|Sql exception: SQLITE_ERROR");
    }
}

}  // namespace
