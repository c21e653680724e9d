/*
 * Tests the settings store: a SQLite file at the data-folder settings path whose `settings` table
 * holds name, text_value and int_value. The fixture builds that file with any schema through
 * makeFile and counts rows with raw where clauses. Each test can therefore compare the stored rows
 * with what bFunSqlGetSettingsValue and bFunSqlSettingWriteValue return and leave in ossError.
 */
#include <gtest/gtest.h>

#include "support/TestEnv.h"

using testenv::A;

namespace {

class Settings : public testenv::DataFolderTest {
protected:
    std::string path() { return fn.strFunGetSettingsFilePath(false); }
    // The ustawienia folder is made first because the settings file lives in it, and opening the
    // path creates the file.
    void makeFile(const char* sql) {
        ASSERT_TRUE(fn.bFunCreateDirWithAccess(dataDir() + "/ustawienia"));
        CppSQLite3DB db;
        db.OpenFile(path());
        db.ExecuteStatement(sql);
    }
    int count(const std::string& where) {
        CppSQLite3DB db;
        db.OpenFile(path());
        // The where text is pasted into the SQL unescaped, so callers pass fixed clauses only.
        return db.RunScalar("select count(*) from `settings` where " + where);
    }
};

TEST_F(Settings, ShippedFileHasTheProgramsKeys) {
    installShippedSettings();
    int v = -1;
    ASSERT_TRUE(fn.bFunSqlGetSettingsValue("import_alert", &v));
    EXPECT_EQ(v, 1);
    ASSERT_TRUE(fn.bFunSqlGetSettingsValue("create_school_data_template", &v));
    EXPECT_EQ(v, 1);
    ASSERT_TRUE(fn.bFunSqlGetSettingsValue("word_wrap", &v));
    EXPECT_EQ(v, 0);
}

// A missing key reads as 0 and still returns true. A second write of the same key updates instead
// of inserting, and an integer write leaves text_value null.
TEST_F(Settings, IntegerWriteAndRead) {
    makeFile("create table `settings`( name TEXT, text_value TEXT, int_value INTEGER )");
    int v = 99;
    ASSERT_TRUE(fn.bFunSqlGetSettingsValue("missing", &v));
    EXPECT_EQ(v, 0);
    ASSERT_TRUE(fn.bFunSqlSettingWriteValue("word_wrap", -5));
    ASSERT_TRUE(fn.bFunSqlSettingWriteValue("word_wrap", -5));
    EXPECT_EQ(count("name='word_wrap'"), 1);
    EXPECT_EQ(count("name='word_wrap' and text_value is null"), 1);
    ASSERT_TRUE(fn.bFunSqlGetSettingsValue("word_wrap", &v));
    EXPECT_EQ(v, -5);
}

// A missing key read as text gives "" and returns true. Text holding an apostrophe and Polish
// letters round-trips, and an int read of a text-only row gives 0.
TEST_F(Settings, TextWriteAndRead) {
    makeFile("create table `settings`( name TEXT, text_value TEXT, int_value INTEGER )");
    std::string s = "unchanged";
    ASSERT_TRUE(fn.bFunSqlGetSettingsValue("missing", &s));
    EXPECT_EQ(s, "");
    const std::string value = A("szkoła 'Żak'");
    ASSERT_TRUE(fn.bFunSqlSettingWriteValue("adres", value));
    ASSERT_TRUE(fn.bFunSqlGetSettingsValue("adres", &s));
    EXPECT_EQ(s, value);
    int v = 7;
    ASSERT_TRUE(fn.bFunSqlGetSettingsValue("adres", &v));  // NULL int_value
    EXPECT_EQ(v, 0);
    // A key with an apostrophe is a literal, not SQL.
    ASSERT_TRUE(fn.bFunSqlSettingWriteValue("x' or '1'='1", 3));
    EXPECT_EQ(count("int_value=3"), 1);
}

// A read takes the first of the duplicate rows (1), while a write updates both of them.
TEST_F(Settings, DuplicateRowsAreAllUpdated) {
    makeFile(
        "create table `settings`( name TEXT, text_value TEXT, int_value INTEGER );"
        "insert into settings(name, int_value) values('k', 1);"
        "insert into settings(name, int_value) values('k', 2);");
    int v = 0;
    ASSERT_TRUE(fn.bFunSqlGetSettingsValue("k", &v));
    EXPECT_EQ(v, 1);
    ASSERT_TRUE(fn.bFunSqlSettingWriteValue("k", 5));
    EXPECT_EQ(count("int_value=5"), 2);
}

// Without the file, each of the four calls fails, writes one log row and leaves its output
// untouched. Write and read errors are worded differently, and no call creates the file.
TEST_F(Settings, MissingFile) {
    int v = 42;
    std::string s = "keep";
    EXPECT_FALSE(fn.bFunSqlSettingWriteValue("k", 1));
    EXPECT_EQ(fn.ossError.str(), A("Plik nie istnieje.\n\n") + path());
    EXPECT_FALSE(fn.bFunSqlSettingWriteValue("k", std::string("t")));
    EXPECT_FALSE(fn.bFunSqlGetSettingsValue("k", &v));
    EXPECT_EQ(fn.ossError.str(), A("Plik nie istnieje:\n") + path());
    EXPECT_FALSE(fn.bFunSqlGetSettingsValue("k", &s));
    EXPECT_EQ(v, 42);
    EXPECT_EQ(s, "keep");
    auto rows = logRows();
    ASSERT_EQ(rows.size(), 4u);
    EXPECT_EQ(rows[0].rfind("bFunSqlSettingWriteValue()|", 0), 0u);
    EXPECT_EQ(rows[2].rfind("bFunSqlGetSettingsValue()|", 0), 0u);
    EXPECT_FALSE(testenv::exists(path()));
}

// With no settings table, a write fails without logging. A read fails, logs one row and keeps v at
// 3.
TEST_F(Settings, MissingTable) {
    makeFile("create table other( a TEXT )");
    EXPECT_FALSE(fn.bFunSqlSettingWriteValue("k", 1));
    EXPECT_EQ(fn.ossError.str(), "SQLite exception: SQLITE_ERROR");
    EXPECT_TRUE(logRows().empty());
    int v = 3;
    EXPECT_FALSE(fn.bFunSqlGetSettingsValue("k", &v));
    EXPECT_EQ(fn.ossError.str(), "SqlException:\n\nSQLITE_ERROR");
    EXPECT_EQ(v, 3);
    EXPECT_EQ(logRows().size(), 1u);
}

// Without an int_value column, the read fails with the wrapper's CPPSQLITE_ERROR code, while the
// write gets SQLite's own.
TEST_F(Settings, MissingValueColumn) {
    makeFile("create table `settings`( name TEXT, text_value TEXT )");
    int v = 0;
    EXPECT_FALSE(fn.bFunSqlGetSettingsValue("k", &v));
    EXPECT_EQ(fn.ossError.str(), "SqlException:\n\nCPPSQLITE_ERROR");
    EXPECT_FALSE(fn.bFunSqlSettingWriteValue("k", 1));
    EXPECT_EQ(fn.ossError.str(), "SQLite exception: SQLITE_ERROR");
}

}  // namespace
