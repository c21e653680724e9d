// The calibration file: loading one table's entries, writing one edited
// entry back and listing the calibration tables.
#include "layout/CalibSchema.h"
#include "layout/LayoutStore.h"
#include "storage/FileSys.h"
#include "storage/TextCodec.h"

using calibschema::kColumns;

// Reads every row of the table into the list, one record per row. A missing file is reported by
// fileThere and gives false. The lambda has no way to fail the call, so a missing table is only
// flagged inside it and reported after withFile returns.
bool classFunction::bFunCalibLoadData(std::string path, std::string table, RecordList<structCalibData>* list) {
    const char* tag = "bFunCalibLoadData()";
    if (!layoutstore::fileThere(*this, path, tag, "Plik nie istnieje: \n")) return false;
    bool missingTable = false;
    bool read = layoutstore::withFile(*this, path, tag, "SQLite exception: \n", [&](CppSQLite3DB& db) {
        if (!db.HasTable(table)) {
            missingTable = true;
            return;
        }
        // The list is emptied only once the table is known to exist, so a missing table leaves the
        // caller's earlier entries in place.
        vFunClearList(list);
        for (CppSQLite3Query q = db.RunQuery("select * from " + sqltext::ident(table)); !q.AtEnd(); q.Step()) {
            auto rec = std::make_unique<structCalibData>();
            for (const auto& col : kColumns) {
                // The version field is never read here, whatever the file holds for it.
                if (col.number == &structCalibData::version) continue;  // the loader leaves it
                // A NULL text column becomes an empty string. A number column takes IntByName's
                // fallback of 0.
                if (col.text) {
                    const char* v = q.ValueByName(col.name);
                    (*rec).*col.text = v ? v : "";
                } else {
                    (*rec).*col.number = q.IntByName(col.name, 0);
                }
            }
            list->push_back(std::move(rec));
        }
    });
    if (!read) return false;
    if (missingTable) {
        vFunSetError(textcodec::ansi("Tablica nie istnieje: \n") + table, tag);
        return false;
    }
    return true;
}

// Builds one update that sets every column except name and version, and matches rows by name, so
// every row sharing that name changes. Numbers go through std::to_string and then
// sqltext::literal, the same as text; for example, x1 = 10 is written as the literal of "10".
bool classFunction::bFunSqlCalibUpdateValue(std::string path, std::string table, structCalibData* entry) {
    std::ostringstream sql;
    sql << "update " << sqltext::ident(table) << " set ";
    bool first = true;
    for (const auto& col : kColumns) {
        // The name is the key of the where clause and is not rewritten. The version is left as the
        // file has it.
        if (col.text == &structCalibData::name || col.number == &structCalibData::version) continue;
        sql << (first ? "" : ", ") << sqltext::ident(col.name) << "="
            << sqltext::literal(col.text ? (*entry).*col.text : std::to_string((*entry).*col.number));
        // The flag puts a comma before every assignment except the first.
        first = false;
    }
    sql << " where `name`=" << sqltext::literal(entry->name);
    return layoutstore::changeRows(*this, path, sql.str(), "bFunSqlCalibUpdateValue()", "SqlException\n",
                                   textcodec::ansi("Błąd aktualizacji wpisu kalibracji.\n\n") + sql.str());
}

bool classFunction::bFunCalibLoadCertList(std::vector<std::string>* items) {
    std::string path = strFunGetCalibFilePath(false);
    // No data folder: the path lookup has reported it already.
    if (path.empty()) return false;
    // The list is emptied before the file check, so a missing file yields an empty list and true.
    items->clear();
    // A missing file is an empty list: opening it would leave an empty
    // calibration file behind that no installation would replace.
    if (!filesys::fileExists(path)) return true;
    return layoutstore::withFile(*this, path, "bFunCalibLoadCertList()", "Sql exception: ", [&](CppSQLite3DB& db) {
        for (const std::string& name : calibschema::tableNames(db))
            if (calibschema::isCalibTable(name) || calibschema::isWorkTable(name)) items->push_back(name);
    });
}
