/*
 * Tests for the SQLite access layer. Each fixture test gets a new file in a temporary data home,
 * holding the table `lower` with one row ('x', NULL). Failures are checked through thrown(), which
 * turns the layer's exception into its code and message: the layer's own errors carry 1000 with a
 * "CPPSQLITE_ERROR[1000]: " prefix, and SQL errors carry SQLite's code. Several tests fix rules
 * about statement ownership: assignment moves the statement, and a failed step leaves the cursor
 * without one.
 */
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <string>

#include "storage/CppSQLite3.h"
#include "support/TestEnv.h"

namespace {

class AccessLayer : public ::testing::Test {
protected:
    // Declared before db, so db is built after home and destroyed before it.
    testenv::TempDataHome home;
    CppSQLite3DB db;
    void SetUp() override {
        db.OpenFile(home.path("t.sqlite"));
        // The NULL in column b lets the tests check defaults and nullptr reads; the lower-case
        // name is used by the case-sensitivity test.
        db.ExecuteStatement("create table `lower`( a TEXT, b INTEGER ); insert into `lower` values('x', NULL);");
    }
};

// Runs f and gives the code and message of the exception it throws.
template <typename F>
std::pair<int, std::string> thrown(F f) {
    try {
        f();
    } catch (CppSQLite3Exception& e) {
        return {e.Code(), e.Message()};
    }
    // The sentinel code makes a test that expects an exception fail visibly; exceptions of other
    // types are not caught here and fail the test on their own.
    return {-12345, "nothing thrown"};
}

TEST(AccessLayerCodes, CodeNameTable) {
    const std::pair<int, const char*> cases[] = {
        {0, "SQLITE_OK"},        {1, "SQLITE_ERROR"},     {5, "SQLITE_BUSY"},   {19, "SQLITE_CONSTRAINT"},
        {23, "SQLITE_AUTH"},     {25, "SQLITE_RANGE"},    {26, "UNKNOWN_ERROR"}, {-1, "UNKNOWN_ERROR"},
        {266, "UNKNOWN_ERROR"},  {100, "SQLITE_ROW"},     {101, "SQLITE_DONE"}, {1000, "CPPSQLITE_ERROR"}};
    // Codes with no entry in the name table, whether negative, just past the table or larger, all
    // give UNKNOWN_ERROR.
    for (auto& c : cases) EXPECT_STREQ(CppSQLite3Exception::CodeName(c.first), c.second) << c.first;
}

TEST(AccessLayerCodes, MessageFormatAndCopy) {
    CppSQLite3DB closed;
    auto r = thrown([&] { closed.ExecuteStatement("select 1"); });
    EXPECT_EQ(r.first, 1000);
    // A closed database is rejected with the layer's own code before any SQLite call is made.
    EXPECT_EQ(r.second, "CPPSQLITE_ERROR[1000]: Database not open");
    CppSQLite3Exception a(1, nullptr);
    CppSQLite3Exception b(a);
    // A null message gives the prefix followed by an empty text, and a copy keeps the message.
    EXPECT_STREQ(b.Message(), "SQLITE_ERROR[1]: ");
}

TEST_F(AccessLayer, OpenCreatesMissingFile) {
    CppSQLite3DB other;
    std::string path = home.path("new.sqlite");
    ASSERT_FALSE(testenv::exists(path));
    other.OpenFile(path);
    other.CloseFile();
    EXPECT_TRUE(testenv::exists(path));
}

TEST_F(AccessLayer, UpdateOfNoRowReturnsZero) {
    // ExecuteStatement returns the number of changed rows; a WHERE that matches nothing gives 0
    // and throws nothing.
    EXPECT_EQ(db.ExecuteStatement("update `lower` set a='y' where a='none'"), 0);
    EXPECT_EQ(db.ExecuteStatement("update `lower` set a='y' where a='x'"), 1);
}

TEST_F(AccessLayer, QueryWithoutRowsIsAtEnd) {
    CppSQLite3Query q;
    q = db.RunQuery("select * from `lower` where a='none'");
    EXPECT_TRUE(q.AtEnd());
    // A query with no rows is at its end at once, but its column count still comes from the
    // prepared statement.
    EXPECT_EQ(q.ColumnCount(), 2);
}

TEST_F(AccessLayer, RunScalar) {
    auto r = thrown([&] { db.RunScalar("select b from `lower` where a='none'"); });
    EXPECT_EQ(r.first, 1000);
    EXPECT_EQ(r.second, "CPPSQLITE_ERROR[1000]: Invalid scalar query");
    // RunScalar with no row and no default throws; with a default, a NULL value returns that
    // default (42 here).
    EXPECT_EQ(db.RunScalar("select b from `lower`", 42), 42);
    EXPECT_EQ(db.RunScalar("select count(*) from `lower`"), 1);
}

TEST_F(AccessLayer, NamesAreCaseSensitive) {
    EXPECT_TRUE(db.HasTable("lower"));
    EXPECT_FALSE(db.HasTable("LOWER"));
    CppSQLite3Query q = db.RunQuery("select * from `lower`");
    EXPECT_STREQ(q.StringByName("a"), "x");
    auto r = thrown([&] { q.ColumnIndex("A"); });
    EXPECT_EQ(r.second, "CPPSQLITE_ERROR[1000]: Invalid field name requested");
    // Column indexes run from 0 to 1 here, so index 2 is rejected just as an unknown name is.
    r = thrown([&] { q.ColumnType(2); });
    EXPECT_EQ(r.second, "CPPSQLITE_ERROR[1000]: Invalid field index requested");
}

TEST_F(AccessLayer, HasTableTakesAnyName) {
    // The name mixes a single quote and backquotes and is 400 bytes longer than the rest, so
    // HasTable must quote it correctly rather than paste it into SQL.
    std::string odd = "it's `odd`" + std::string(400, 'x');
    EXPECT_FALSE(db.HasTable(odd));
    db.ExecuteStatement("create table " + sqltext::ident(odd) + "( a TEXT )");
    EXPECT_TRUE(db.HasTable(odd));
}

TEST_F(AccessLayer, NullValuesAndStrings) {
    CppSQLite3Query q = db.RunQuery("select * from `lower`");
    EXPECT_EQ(q.IntByName("b", 7), 7);
    EXPECT_STREQ(q.StringByName("b", "nul"), "nul");
    // A NULL column gives the caller's default for ints and strings, and nullptr for the raw
    // value.
    EXPECT_EQ(q.ValueByName("b"), nullptr);
}

TEST_F(AccessLayer, AssignmentMovesTheStatement) {
    CppSQLite3Query first = db.RunQuery("select * from `lower`");
    CppSQLite3Query second;
    // Assignment moves the statement, so after it first has none and any call on it throws.
    second = first;
    EXPECT_FALSE(second.AtEnd());
    auto r = thrown([&] { first.AtEnd(); });
    EXPECT_EQ(r.second, "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
    // Assigning over a cursor that owns a statement finalizes it: the file closes cleanly.
    second = db.RunQuery("select count(*) from `lower`");
    second.Release();
    // CloseFile succeeds here only because every statement was finalized, unlike the close below.
    EXPECT_NO_THROW(db.CloseFile());
}

TEST_F(AccessLayer, StepToEndAndFailedStepEmptiesCursor) {
    CppSQLite3Query q = db.RunQuery("select * from `lower`");
    q.Step();
    EXPECT_TRUE(q.AtEnd());
    q.Release();
    // abs() of the smallest integer overflows at the step, not at prepare.
    auto r = thrown([&] { db.RunQuery("select abs(-9223372036854775808)"); });
    EXPECT_EQ(r.first, SQLITE_ERROR);
    CppSQLite3Query bad = db.RunQuery("select abs(x) from (select 1 as x union all select -9223372036854775808)");
    EXPECT_FALSE(bad.AtEnd());
    r = thrown([&] { bad.Step(); });
    // The first row (1) steps fine; the second overflows on Step, and afterwards the cursor holds
    // no statement.
    EXPECT_EQ(r.first, SQLITE_ERROR);
    r = thrown([&] { bad.AtEnd(); });
    EXPECT_EQ(r.second, "CPPSQLITE_ERROR[1000]: Null Virtual Machine pointer");
}

TEST_F(AccessLayer, CloseWithOpenStatementFailsAndDestructorSwallows) {
    auto* other = new CppSQLite3DB;
    other->OpenFile(home.path("t.sqlite"));
    CppSQLite3Query q = other->RunQuery("select * from `lower`");
    // Closing fails while q still holds a statement; the object is deleted by hand so the test can
    // check that its destructor does not throw.
    auto r = thrown([&] { other->CloseFile(); });
    EXPECT_EQ(r.second, "CPPSQLITE_ERROR[1000]: Unable to close database");
    EXPECT_NO_THROW(delete other);
}

TEST_F(AccessLayer, SqlErrorsCarrySqliteCode) {
    auto r = thrown([&] { db.ExecuteStatement("select * from missing"); });
    EXPECT_EQ(r.first, SQLITE_ERROR);
    // SQL errors carry SQLite's primary code, and the message keeps SQLite's own text.
    EXPECT_NE(r.second.find("no such table"), std::string::npos);
    r = thrown([&] { db.RunQuery("selec nothing"); });
    EXPECT_EQ(r.first, SQLITE_ERROR);
}

TEST(SqlText, LiteralsAndIdentifiers) {
    EXPECT_EQ(sqltext::literal("O'Brien"), "'O''Brien'");
    // literal doubles each single quote and adds the outer quotes, so two quotes become six; ident
    // does the same with backquotes.
    EXPECT_EQ(sqltext::literal("''"), "''''''");
    EXPECT_EQ(sqltext::ident("a`b"), "`a``b`");
}

}  // namespace
