// Named margin sets in table `margin` of the settings file.
#include <functional>

#include "layout_fixture.h"

namespace {

using namespace layouttest;

// Each test starts with the shipped settings file installed as the user's settings. `list` is
// shared: `names()` refills it, so `list[i]` in a test always means the rows of the latest
// `names()` call.
class MarginTest : public LayoutTest {
protected:
    void SetUp() override { installShippedSettings(); }
    // Path of the staged shipped settings file, used as the restore source and as the reference
    // that a restore is compared against.
    std::string shipped() { return testenv::stagedFile("ustawienia/ustawienia.sqset"); }
    RecordList<structMarginData> list;

    // Fills the eight fields with base, base+1, …, base+7 in declaration order, so base -5 gives
    // -5 … 2. Since every value differs, a swapped or dropped column shows up in a `values()`
    // comparison.
    static structMarginData set(const std::string& name, int base) {
        structMarginData m;
        m.name = name;
        m.Page1X1 = base;
        m.Page1Y1 = base + 1;
        m.Page1X2 = base + 2;
        m.Page1Y2 = base + 3;
        m.Page2X1 = base + 4;
        m.Page2Y1 = base + 5;
        m.Page2X2 = base + 6;
        m.Page2Y2 = base + 7;
        return m;
    }
    // Lists the fields in the same order `set()` fills them, so `values(set(n, 3))` is {3, 4, 5,
    // 6, 7, 8, 9, 10}.
    static std::vector<int> values(const structMarginData& m) {
        return {m.Page1X1, m.Page1Y1, m.Page1X2, m.Page1Y2, m.Page2X1, m.Page2Y1, m.Page2X2, m.Page2Y2};
    }
    // Reads the user's margin table into `list` and turns each stored code page 1250 name into
    // UTF-8. A failed read is only an EXPECT, so the test goes on with whatever `list` then holds.
    std::vector<std::string> names() {
        std::vector<std::string> out;
        EXPECT_TRUE(fn.bFunMarginReadData(userSettings(), &list)) << lastError();
        for (const auto& m : list) out.push_back(textcodec::cp1250ToUtf8(m->name));
        return out;
    }
};

// The shipped sets in file order; restore and delete tests compare against this order.
const std::vector<std::string> kShippedNames = {"Domyślne A4", "Drukarka z marginesem 5 mm",
                                                "Przesunięcie w dół o 3 mm"};

TEST_F(MarginTest, ShippedSetsAreReadInTheirOrder) {
    EXPECT_EQ(names(), kShippedNames);
    // The first shipped set has both pages at 0, 0, 210, 297.
    EXPECT_EQ(values(*list[0]), std::vector<int>({0, 0, 210, 297, 0, 0, 210, 297}));
}

TEST_F(MarginTest, SaveNamesWithApostrophesAndPolishLettersThenDelete) {
    // The name holds apostrophes, which an SQL literal must double, and letters outside ASCII;
    // base -5 also stores negative values.
    structMarginData school = set(A("Szkoła 'Pod Dębem' – ŻÓŁĆ"), -5);
    ASSERT_TRUE(fn.bFunMarginWriteNewSettings(userSettings(), &school)) << lastError();
    structMarginData zero = set("Zero", 0);
    ASSERT_TRUE(fn.bFunMarginWriteNewSettings(userSettings(), &zero));

    auto got = names();
    // Three shipped sets plus two saved ones; new sets come after the shipped ones, at indices 3
    // and 4.
    ASSERT_EQ(got.size(), 5u);
    EXPECT_EQ(got[3], "Szkoła 'Pod Dębem' – ŻÓŁĆ");
    EXPECT_EQ(list[3]->name, school.name);  // the same 1250 bytes, one apostrophe each
    EXPECT_EQ(values(*list[3]), values(school));
    EXPECT_EQ(values(*list[4]), values(zero));
    // A stored 0 must come back with SQLite type integer, not as text or NULL.
    EXPECT_EQ(rows(userSettings(), "select typeof(Page1X1) from margin where name='Zero'"),
              std::vector<std::string>({"integer"}));

    ASSERT_TRUE(fn.bFunMarginDeleteSettings(userSettings(), school.name)) << lastError();
    EXPECT_EQ(names(), std::vector<std::string>({kShippedNames[0], kShippedNames[1], kShippedNames[2], "Zero"}));
}

// The write appends a second "Domyślne A4" row (3 + 1 = 4). A delete by that name removes both
// rows, leaving the other two shipped sets.
TEST_F(MarginTest, SavingAnExistingNameAddsASecondSetAndDeleteRemovesBoth) {
    // The print dialog refuses a name it lists; the store itself keeps both.
    structMarginData again = set(A("Domyślne A4"), 7);
    ASSERT_TRUE(fn.bFunMarginWriteNewSettings(userSettings(), &again));
    EXPECT_EQ(names().size(), 4u);
    EXPECT_EQ(values(*list[3]), values(again));

    ASSERT_TRUE(fn.bFunMarginDeleteSettings(userSettings(), A("Domyślne A4")));
    EXPECT_EQ(names(), std::vector<std::string>({kShippedNames[1], kShippedNames[2]}));

    // Once no row has that name, the delete fails. It reports the name and logs it under the
    // function's tag, and the two remaining sets stay.
    EXPECT_FALSE(fn.bFunMarginDeleteSettings(userSettings(), A("Domyślne A4")));
    EXPECT_EQ(lastError(), "Błąd podczas próby skasowania ustawień Domyślne A4");
    EXPECT_EQ(logUtf8().back(), "bFunMarginDeleteSettings()|Błąd podczas próby skasowania ustawień Domyślne A4");
    EXPECT_EQ(names().size(), 2u);
}

// The restore must drop the added set, bring back the deleted one and undo the NULLs. The rows are
// then compared with the shipped file in full and in order.
TEST_F(MarginTest, RestoreBringsBackExactlyTheShippedSets) {
    structMarginData own = set("Moje", 3);
    ASSERT_TRUE(fn.bFunMarginWriteNewSettings(userSettings(), &own));
    ASSERT_TRUE(fn.bFunMarginDeleteSettings(userSettings(), A("Domyślne A4")));
    // Nulls one column in every row, so a restore that only added missing rows would not match the
    // shipped rows.
    sql(userSettings(), "update margin set Page2Y2=NULL");

    ASSERT_TRUE(fn.bFunMarginRestoreOriginal(shipped(), userSettings())) << lastError();
    EXPECT_EQ(rows(userSettings(), "select * from margin"), rows(shipped(), "select * from margin"));
    EXPECT_EQ(names(), kShippedNames);
}

// The source has a database but no margin table. The restore fails with the SQL error, and the
// user's rows, including "Moje", are as they were before.
TEST_F(MarginTest, RestoreFromAFileWithoutSetsKeepsTheUsersSets) {
    std::string noTable = home.path("bez_margin.sqset");
    sql(noTable, "create table settings(name TEXT)");
    structMarginData own = set("Moje", 3);
    ASSERT_TRUE(fn.bFunMarginWriteNewSettings(userSettings(), &own));
    auto before = rows(userSettings(), "select * from margin");

    EXPECT_FALSE(fn.bFunMarginRestoreOriginal(noTable, userSettings()));
    EXPECT_EQ(lastError(), "Sql exception: SQLITE_ERROR");
    EXPECT_EQ(logUtf8().back(), "bFunMarginRestoreOriginal()|Sql exception: SQLITE_ERROR");
    EXPECT_EQ(rows(userSettings(), "select * from margin"), before);
}

TEST_F(MarginTest, ReadTakesNullsAsZeroAndFailsOnAMissingColumn) {
    sql(userSettings(), "delete from margin; insert into margin(name, Page1X1) values(NULL, 4)");
    // A NULL name reads as an empty string and NULL numbers read as 0, so only Page1X1 keeps its
    // 4.
    ASSERT_TRUE(fn.bFunMarginReadData(userSettings(), &list));
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0]->name, "");
    EXPECT_EQ(values(*list[0]), std::vector<int>({4, 0, 0, 0, 0, 0, 0, 0}));

    sql(userSettings(), "drop table margin; create table margin(name TEXT, Page1X1, Page1Y1)");
    EXPECT_TRUE(fn.bFunMarginReadData(userSettings(), &list));  // no row, nothing to miss
    EXPECT_TRUE(list.empty());
    sql(userSettings(), "insert into margin values('x', 1, 2)");
    // With one row present, reading the absent Page1Y2…Page2Y2 columns fails with the SQLite
    // wrapper's exception text.
    EXPECT_FALSE(fn.bFunMarginReadData(userSettings(), &list));
    EXPECT_EQ(lastError(), "SqlException\nCPPSQLITE_ERROR");
    EXPECT_EQ(logUtf8().back(), "bFunMarginReadData()|SqlException\nCPPSQLITE_ERROR");
}

// All five calls get the same missing path. Restore is tried with it both as source and as target,
// and each failure is logged under its own tag.
TEST_F(MarginTest, EveryOperationRefusesAMissingFileAndCreatesNone) {
    std::string missing = home.path("brak.sqset");
    structMarginData m = set("x", 1);
    struct Case {
        const char* tag;
        std::function<bool()> run;
    } cases[] = {
        {"bFunMarginReadData()", [&] { return fn.bFunMarginReadData(missing, &list); }},
        {"bFunMarginWriteNewSettings()", [&] { return fn.bFunMarginWriteNewSettings(missing, &m); }},
        {"bFunMarginDeleteSettings()", [&] { return fn.bFunMarginDeleteSettings(missing, "x"); }},
        {"bFunMarginRestoreOriginal()", [&] { return fn.bFunMarginRestoreOriginal(missing, userSettings()); }},
        {"bFunMarginRestoreOriginal()", [&] { return fn.bFunMarginRestoreOriginal(shipped(), missing); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        EXPECT_FALSE(c.run());
        EXPECT_EQ(lastError(), "Plik nie istnieje.\n" + missing);
        EXPECT_EQ(logUtf8().back(), std::string(c.tag) + "|Plik nie istnieje.\n" + missing);
    }
    // No call creates the missing file, and the user's settings keep the shipped sets.
    EXPECT_FALSE(testenv::exists(missing));
    EXPECT_EQ(names(), kShippedNames);
}

TEST_F(MarginTest, SavingIntoAFileWithoutTheTableFails) {
    // Without the margin table the insert fails with an SQL error instead of creating the table.
    sql(userSettings(), "drop table margin");
    structMarginData m = set("x", 1);
    EXPECT_FALSE(fn.bFunMarginWriteNewSettings(userSettings(), &m));
    EXPECT_EQ(lastError(), "Sql exception: SQLITE_ERROR");
    EXPECT_EQ(logUtf8().back(), "bFunMarginWriteNewSettings()|Sql exception: SQLITE_ERROR");
}

}  // namespace
