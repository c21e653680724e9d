// Named margin sets of the print dialog, table `margin` of the settings file.
#include "layout/LayoutStore.h"
#include "storage/TextCodec.h"

namespace {

// Each margin column paired with the member it fills, in the order that insertStatement lists the
// columns and insertValues binds them; the name column is handled apart, always first.
const struct {
    const char* name;
    int structMarginData::*field;
} kMarginColumns[] = {
    {"Page1X1", &structMarginData::Page1X1}, {"Page1Y1", &structMarginData::Page1Y1},
    {"Page1X2", &structMarginData::Page1X2}, {"Page1Y2", &structMarginData::Page1Y2},
    {"Page2X1", &structMarginData::Page2X1}, {"Page2Y1", &structMarginData::Page2Y1},
    {"Page2X2", &structMarginData::Page2X2}, {"Page2Y2", &structMarginData::Page2Y2},
};

// The set's name and numbers are bound as texts, as the rows have always been
// stored (the columns' integer affinity turns the numbers back into integers).
const std::string& insertStatement() {
    // Built once, on the first call; the eight columns give "`name`" plus eight quoted names and
    // nine ? marks.
    static const std::string sql = [] {
        std::string columns = "`name`";
        std::string marks = "?";
        for (const auto& col : kMarginColumns) {
            columns += std::string(", ") + sqltext::ident(col.name);
            marks += ", ?";
        }
        return "insert into `margin`(" + columns + ") values(" + marks + ")";
    }();
    return sql;
}

std::vector<std::string> insertValues(const structMarginData& set) {
    std::vector<std::string> values{set.name};
    // values[0] is the name, and the eight numbers follow in kMarginColumns order, matching the
    // marks one for one.
    for (const auto& col : kMarginColumns) values.push_back(std::to_string(set.*col.field));
    return values;
}

structMarginData readRow(CppSQLite3Query& q) {
    structMarginData set;
    set.name = q.StringByName("name", "");
    // A null field reads as the default given here, an empty name or 0.
    for (const auto& col : kMarginColumns) set.*col.field = q.IntByName(col.name, 0);
    return set;
}

}  // namespace

bool classFunction::bFunMarginReadData(std::string path, RecordList<structMarginData>* list) {
    const char* tag = "bFunMarginReadData()";
    if (!layoutstore::fileThere(*this, path, tag)) return false;
    // The list is emptied before the read, so a read that fails keeps only the rows read up to the
    // failure.
    vFunClearList(list);
    return layoutstore::withFile(*this, path, tag, "SqlException\n", [&](CppSQLite3DB& db) {
        for (CppSQLite3Query q = db.RunQuery("select * from `margin`"); !q.AtEnd(); q.Step())
            list->push_back(std::make_unique<structMarginData>(readRow(q)));
    });
}

bool classFunction::bFunMarginWriteNewSettings(std::string path, structMarginData* set) {
    // A row inserted is the one change that counts as success.
    return layoutstore::changeRows(*this, path, insertStatement(), "bFunMarginWriteNewSettings()",
                                   "Sql exception: ", textcodec::ansi("Bład podczas próby dodania wpisu."),
                                   insertValues(*set));
}

bool classFunction::bFunMarginDeleteSettings(std::string path, std::string name) {
    // The name is bound, never spliced; every row of that name goes, and a name with no row
    // reports the message with the name appended.
    return layoutstore::changeRows(*this, path, "delete from `margin` where `name`=?", "bFunMarginDeleteSettings()",
                                   "SqlException\n", textcodec::ansi("Błąd podczas próby skasowania ustawień ") + name,
                                   {name});
}

bool classFunction::bFunMarginRestoreOriginal(std::string shippedPath, std::string userPath) {
    const char* tag = "bFunMarginRestoreOriginal()";
    if (!layoutstore::fileThere(*this, shippedPath, tag) || !layoutstore::fileThere(*this, userPath, tag))
        return false;
    // The user's copy is opened through withFile, the shipped file here with OpenFile; an
    // exception before the commit leaves the transaction uncommitted when the connection goes.
    return layoutstore::withFile(*this, userPath, tag, "Sql exception: ", [&](CppSQLite3DB& user) {
        CppSQLite3DB shipped;
        shipped.OpenFile(shippedPath);
        user.ExecuteStatement("begin transaction;");
        // The "where 1" matches every row, so the table is emptied before the shipped sets go in.
        user.ExecuteStatement("delete from `margin` where 1");
        for (CppSQLite3Query q = shipped.RunQuery("select * from `margin`"); !q.AtEnd(); q.Step())
            layoutstore::executeBound(user, insertStatement(), insertValues(readRow(q)));
        // Closing without this commit discards the delete and the inserts.
        user.ExecuteStatement("commit transaction;");
        // Closed only after the commit has succeeded.
        shipped.CloseFile();
    });
}
