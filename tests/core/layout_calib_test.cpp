// Calibration file: loading a table, updating one entry, listing the tables.
#include "layout_fixture.h"

namespace {

using namespace layouttest;

// Each test starts from the shipped calibration file with its nine Wel tables emptied. The list
// field collects whatever the loader returns.
class CalibDataTest : public LayoutTest {
protected:
    void SetUp() override { installEmptyCalibration(); }
    RecordList<structCalibData> list;

    // Resets the list to a single record, so each check can tell whether a call cleared the list.
    void keepOneRecord() {
        vFunClearList(&list);
        auto rec = std::make_unique<structCalibData>();
        rec->name = "earlier";
        list.push_back(std::move(rec));
    }
};

// The tables come in rowid order, Wel1 to Wel9. The table-list loader returns the same names in
// that order and replaces the stale entry.
TEST_F(CalibDataTest, ShippedFileHoldsTheNineEmptyTables) {
    std::vector<std::string> expected;
    for (int n = 1; n <= 9; ++n) expected.push_back("Wel" + std::to_string(n));
    EXPECT_EQ(tables(userCalib()), expected);
    for (const auto& t : expected) EXPECT_TRUE(rows(userCalib(), "select * from " + t).empty()) << t;

    std::vector<std::string> items{"stale"};
    ASSERT_TRUE(fn.bFunCalibLoadCertList(&items));
    EXPECT_EQ(items, expected);
}

TEST_F(CalibDataTest, LoadsEveryFieldByColumnNameAndNeverTheVersion) {
    // Three rows: a full row, a row of all NULLs, and a row whose numbers are stored as text,
    // including the non-numeric 'abc'.
    sql(userCalib(),
        "insert into Wel2 values('ZMIENNA_Imie_STR1_DATA_EDIT', 10, 20, 30, 40, 'Times New Roman', 12, 3, 1, 0, 1, 0, 7);"
        "insert into Wel2 values(NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL, NULL);"
        "insert into Wel2 values('Tekst', '37', 'abc', 1, 2, 'Czcionka''s', 8, 9, 1, 1, 1, 1, 3);");
    keepOneRecord();
    ASSERT_TRUE(fn.bFunCalibLoadData(userCalib(), "Wel2", &list));
    ASSERT_EQ(list.size(), 3u);

    const structCalibData& a = *list[0];
    EXPECT_EQ(a.name, "ZMIENNA_Imie_STR1_DATA_EDIT");
    // The vector lists x1, x2, y1, y2. Mapping by column name gives x1=10, y1=20, x2=30 and y2=40,
    // which yields 10, 30, 20, 40.
    EXPECT_EQ(std::vector<int>({a.x1, a.x2, a.y1, a.y2}), std::vector<int>({10, 30, 20, 40}));
    EXPECT_EQ(a.font_name, "Times New Roman");
    EXPECT_EQ(std::vector<int>({a.font_size, a.font_align, a.font_style_bold, a.font_style_italic,
                                a.font_style_underline, a.font_style_strike}),
              std::vector<int>({12, 3, 1, 0, 1, 0}));
    EXPECT_EQ(a.version, 0);  // left to the upgrade

    const structCalibData& nulls = *list[1];
    EXPECT_EQ(nulls.name, "");
    EXPECT_EQ(nulls.font_name, "");
    // NULL numbers load as 0, so the sum is 0.
    EXPECT_EQ(nulls.x1 + nulls.y2 + nulls.font_size + nulls.font_style_strike, 0);

    EXPECT_EQ(list[2]->x1, 37);  // integers stored as text read as numbers
    // 'abc' in y1 loads as 0.
    EXPECT_EQ(list[2]->y1, 0);
    // The doubled quote in the SQL literal is stored, and loaded, as a single apostrophe.
    EXPECT_EQ(list[2]->font_name, "Czcionka's");
}

TEST_F(CalibDataTest, LongNamesAreKeptWhole) {
    std::string longName(600, 'N');
    std::string longFont(300, 'F');
    entry(userCalib(), "Wel1", longName, 1, 5, longFont);
    ASSERT_TRUE(fn.bFunCalibLoadData(userCalib(), "Wel1", &list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->name, longName);
    EXPECT_EQ(list[0]->font_name, longFont);
}

// Wel7 is rebuilt without the font_style_strike and version columns and given one row.
TEST_F(CalibDataTest, LoadFailuresReportAndKeepTheListAsTheRowsSay) {
    sql(userCalib(), "drop table Wel7; create table Wel7(name TEXT, x1, y1, x2, y2, font_name, font_size, font_align, "
                     "font_style_bold, font_style_italic, font_style_underline); insert into Wel7(name) values('a')");
    std::string missing = home.path("brak.sqset");
    struct Case {
        std::string path, table, message;
        size_t listAfter;
    } cases[] = {
        {missing, "Wel1", "Plik nie istnieje: \n" + missing, 1},
        {userCalib(), "Wel10", "Tablica nie istnieje: \nWel10", 1},
        {userCalib(), "Wel1`; drop table Wel2; --", "Tablica nie istnieje: \nWel1`; drop table Wel2; --", 1},
        // A table without font_style_strike fails on its first row, after the list was emptied.
        {userCalib(), "Wel7", "SQLite exception: \nCPPSQLITE_ERROR", 0},
    };
    // For the missing file and missing tables, the list keeps its one record. The column failure
    // happens after the list was emptied, which leaves 0.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.table);
        keepOneRecord();
        EXPECT_FALSE(fn.bFunCalibLoadData(c.path, c.table, &list));
        EXPECT_EQ(lastError(), c.message);
        EXPECT_EQ(logUtf8().back(), "bFunCalibLoadData()|" + c.message);
        EXPECT_EQ(list.size(), c.listAfter);
    }
    EXPECT_FALSE(testenv::exists(missing));
    EXPECT_EQ(tables(userCalib()).size(), 9u);  // Wel2 still there
}

// Built by entry, the second-named row reads 200 to 203, then Arial and the fixed font numbers.
TEST_F(CalibDataTest, UpdateWritesElevenValuesOfEveryRowOfTheNameAndKeepsVersion) {
    entry(userCalib(), "Wel3", "Pole 'A'", 4, 100);
    entry(userCalib(), "Wel3", "Inne", 2, 200);
    entry(userCalib(), "Wel3", "Pole 'A'", 6, 300);  // a second row of the same name

    structCalibData e;
    e.name = "Pole 'A'";
    e.x1 = -1;
    e.y1 = 2;
    e.x2 = 3;
    e.y2 = 4;
    e.font_name = "O'Brien";
    e.font_size = 14;
    e.font_align = 2;
    e.font_style_bold = 1;
    e.font_style_italic = 0;
    e.font_style_underline = 1;
    e.font_style_strike = 0;
    e.version = 99;  // not written
    // Every row named "Pole 'A'" receives the eleven values, while each keeps its own version (4
    // and 6). The row named Inne stays unchanged.
    ASSERT_TRUE(fn.bFunSqlCalibUpdateValue(userCalib(), "Wel3", &e));
    EXPECT_EQ(rows(userCalib(), "select * from Wel3"),
              std::vector<std::string>({"Pole 'A'|-1|2|3|4|O'Brien|14|2|1|0|1|0|4", "Inne|200|201|202|203|Arial|12|1|0|1|0|1|2",
                                        "Pole 'A'|-1|2|3|4|O'Brien|14|2|1|0|1|0|6"}));
    // The values are written as quoted texts, but integer column affinity stores them as integers.
    EXPECT_EQ(rows(userCalib(), "select typeof(x1) from Wel3 limit 1"), std::vector<std::string>({"integer"}));

    ASSERT_TRUE(fn.bFunCalibLoadData(userCalib(), "Wel3", &list));
    EXPECT_EQ(list[0]->font_name, "O'Brien");
}

TEST_F(CalibDataTest, UpdateFailuresReport) {
    structCalibData e;
    e.name = "Nie ma";
    std::string missing = home.path("brak.sqset");
    EXPECT_FALSE(fn.bFunSqlCalibUpdateValue(missing, "Wel1", &e));
    EXPECT_EQ(lastError(), "Plik nie istnieje.\n" + missing);
    EXPECT_FALSE(testenv::exists(missing));

    // When no row has the name, the update fails. The message carries the update statement with
    // its quoted values and where clause.
    EXPECT_FALSE(fn.bFunSqlCalibUpdateValue(userCalib(), "Wel1", &e));
    std::string text = lastError();
    EXPECT_EQ(text.rfind("Błąd aktualizacji wpisu kalibracji.\n\nupdate `Wel1` set `x1`='0', `y1`='0'", 0), 0u) << text;
    EXPECT_NE(text.find("where `name`='Nie ma'"), std::string::npos);

    // An unknown table fails inside SQLite, giving the SqlException form.
    EXPECT_FALSE(fn.bFunSqlCalibUpdateValue(userCalib(), "Wel12", &e));
    EXPECT_EQ(lastError(), "SqlException\nSQLITE_ERROR");
    EXPECT_EQ(logUtf8().back(), "bFunSqlCalibUpdateValue()|SqlException\nSQLITE_ERROR");
    // Each of the three failures adds one log entry.
    EXPECT_EQ(logUtf8().size(), 3u);
}

// Listing keeps the nine Wel tables and Wel4_TMP. The settings table, the backquoted table and the
// view are left out, giving 10 items.
TEST_F(CalibDataTest, ListingGivesCalibrationAndWorkTablesOnly) {
    sql(userCalib(), "create table Wel4_TMP(name TEXT); create table settings(name TEXT);"
                     "create table `v_TMP``;DROP TABLE Wel1;--`(a); create view Wel9v as select * from Wel9;");
    std::vector<std::string> items;
    ASSERT_TRUE(fn.bFunCalibLoadCertList(&items));
    EXPECT_EQ(items.size(), 10u);
    EXPECT_EQ(items.back(), "Wel4_TMP");
}

// Listing with no calibration file counts as success with an empty list, and no file is created.
TEST_F(CalibDataTest, ListingAMissingFileGivesNothingAndCreatesNothing) {
    ASSERT_EQ(::unlink(userCalib().c_str()), 0);
    std::vector<std::string> items{"stale"};
    EXPECT_TRUE(fn.bFunCalibLoadCertList(&items));
    EXPECT_TRUE(items.empty());
    EXPECT_FALSE(testenv::exists(userCalib()));
}

// A file of 'x' bytes makes the listing fail. Only the "Sql exception: " prefix is checked.
TEST_F(CalibDataTest, ListingAFileThatIsNoDatabaseFails) {
    testenv::writeFile(userCalib(), std::string(4096, 'x'));
    std::vector<std::string> items;
    EXPECT_FALSE(fn.bFunCalibLoadCertList(&items));
    EXPECT_EQ(lastError().rfind("Sql exception: ", 0), 0u);
    EXPECT_EQ(logUtf8().back().rfind("bFunCalibLoadCertList()|Sql exception: ", 0), 0u);
}

}  // namespace
