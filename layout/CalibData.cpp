// The calibration file: loading one table's entries, writing one edited
// entry back and listing the calibration tables.
#include "layout/CalibSchema.h"
#include "storage/FileSys.h"
#include "storage/TextCodec.h"
#include "storage/classFunction.h"

using calibschema::kColumns;

bool classFunction::bFunCalibLoadData(std::string path, std::string table, RecordList<structCalibData>* list) {
    const char* tag = "bFunCalibLoadData()";
    if (!filesys::fileExists(path)) {
        vFunSetError(textcodec::ansi("Plik nie istnieje: \n") + textcodec::pathText(path), tag);
        return false;
    }
    int failure = -1;
    bool missingTable = false;
    try {
        CppSQLite3DB db;
        db.OpenFile(path);
        if (!db.HasTable(table)) {
            missingTable = true;
        } else {
            vFunClearList(list);
            CppSQLite3Query q = db.RunQuery("select * from " + sqltext::ident(table));
            while (!q.AtEnd()) {
                auto rec = std::make_unique<structCalibData>();
                for (const auto& col : kColumns) {
                    if (col.number == &structCalibData::version) continue;  // the loader leaves it
                    if (col.text) {
                        const char* v = q.ValueByName(col.name);
                        (*rec).*col.text = v ? v : "";
                    } else {
                        (*rec).*col.number = q.IntByName(col.name, 0);
                    }
                }
                list->push_back(std::move(rec));
                q.Step();
            }
        }
    } catch (CppSQLite3Exception& e) {
        failure = e.Code();
    }
    if (missingTable) {
        vFunSetError(textcodec::ansi("Tablica nie istnieje: \n") + table, tag);
        return false;
    }
    if (failure != -1) {
        vFunSetError(std::string("SQLite exception: \n") + CppSQLite3Exception::CodeName(failure), tag);
        return false;
    }
    return true;
}

bool classFunction::bFunSqlCalibUpdateValue(std::string path, std::string table, structCalibData* entry) {
    const char* tag = "bFunSqlCalibUpdateValue()";
    if (!filesys::fileExists(path)) {
        vFunSetError(textcodec::ansi("Plik nie istnieje.\n") + textcodec::pathText(path), tag);
        return false;
    }
    std::ostringstream sql;
    sql << "update " << sqltext::ident(table) << " set ";
    bool first = true;
    for (const auto& col : kColumns) {
        if (col.text == &structCalibData::name || col.number == &structCalibData::version) continue;
        sql << (first ? "" : ", ") << sqltext::ident(col.name) << "="
            << sqltext::literal(col.text ? (*entry).*col.text : std::to_string((*entry).*col.number));
        first = false;
    }
    sql << " where `name`=" << sqltext::literal(entry->name);
    int changed = 0;
    int failure = -1;
    try {
        CppSQLite3DB db;
        db.OpenFile(path);
        changed = db.ExecuteStatement(sql.str());
        db.CloseFile();
    } catch (CppSQLite3Exception& e) {
        failure = e.Code();
    }
    if (failure != -1) {
        vFunSetError(std::string("SqlException\n") + CppSQLite3Exception::CodeName(failure), tag);
        return false;
    }
    if (changed < 1) {
        vFunSetError(textcodec::ansi("Błąd aktualizacji wpisu kalibracji.\n\n") + sql.str(), tag);
        return false;
    }
    return true;
}

bool classFunction::bFunCalibLoadCertList(std::vector<std::string>* items) {
    std::string path = strFunGetCalibFilePath(false);
    // No data folder: the path lookup has reported it already.
    if (path.empty()) return false;
    items->clear();
    // A missing file is an empty list: opening it would leave an empty
    // calibration file behind that no installation would replace.
    if (!filesys::fileExists(path)) return true;
    int failure = -1;
    try {
        CppSQLite3DB db;
        db.OpenFile(path);
        for (const std::string& name : calibschema::tableNames(db))
            if (calibschema::isCalibTable(name) || calibschema::isWorkTable(name)) items->push_back(name);
    } catch (CppSQLite3Exception& e) {
        failure = e.Code();
    }
    if (failure != -1) {
        vFunSetError(std::string("Sql exception: ") + CppSQLite3Exception::CodeName(failure), "bFunCalibLoadCertList()");
        return false;
    }
    return true;
}
