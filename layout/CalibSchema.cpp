/*
 * Describes the layout of a calibration table. kColumns pairs each column name with a member
 * pointer into structCalibData, so the loader and updater can walk the columns generically.
 * createStatement gives the matching table definition. The name checks pick out the Wel1–Wel9
 * tables and their _TMP work tables from the names tableNames reads out of sqlite_master.
 */
#include "layout/CalibSchema.h"

#include <sqlite3.h>

#include "storage/CppSQLite3.h"

namespace calibschema {

// The order follows createStatement's column list. Each entry sets exactly one of the two member
// pointers.
const Column kColumns[kColumnCount] = {
    {"name", &structCalibData::name, nullptr},
    {"x1", nullptr, &structCalibData::x1},
    {"y1", nullptr, &structCalibData::y1},
    {"x2", nullptr, &structCalibData::x2},
    {"y2", nullptr, &structCalibData::y2},
    {"font_name", &structCalibData::font_name, nullptr},
    {"font_size", nullptr, &structCalibData::font_size},
    {"font_align", nullptr, &structCalibData::font_align},
    {"font_style_bold", nullptr, &structCalibData::font_style_bold},
    {"font_style_italic", nullptr, &structCalibData::font_style_italic},
    {"font_style_underline", nullptr, &structCalibData::font_style_underline},
    {"font_style_strike", nullptr, &structCalibData::font_style_strike},
    {"version", nullptr, &structCalibData::version},
};

std::string createStatement(const std::string& table) {
    return "create table if not exists " + sqltext::ident(table) +
           "( name  TEXT, x1 INTEGER, y1 INTEGER, x2 INTEGER, y2 INTEGER, font_name TEXT, font_size INTEGER, "
           "font_align INTEGER, font_style_bold INTEGER, font_style_italic INTEGER, font_style_underline INTEGER, "
           "font_style_strike INTEGER, version INTEGER )";
}

bool isCalibTable(const std::string& name) {
    // The check is case-sensitive and exact: "Wel3" passes, while "wel3", "Wel0" and "Wel10" fail.
    return name.size() == 4 && name.compare(0, 3, "Wel") == 0 && name[3] >= '1' && name[3] <= '9';
}

bool isWorkTable(const std::string& name) {
    // SQLite takes "wel4_tmp" for "Wel4_TMP": any letter case names the same table.
    return name.size() == 8 && sqlite3_strnicmp(name.c_str(), "Wel", 3) == 0 && name[3] >= '1' && name[3] <= '9' &&
           sqlite3_strnicmp(name.c_str() + 4, "_TMP", 4) == 0;
}

// For example, "Wel4" gives "Wel4_TMP", which isWorkTable accepts.
std::string workTableName(const std::string& table) { return table + "_TMP"; }

std::vector<std::string> tableNames(CppSQLite3DB& db) {
    std::vector<std::string> names;
    // In LIKE the underscore matches any character, so it is escaped to exclude only names that
    // really begin with "sqlite_".
    CppSQLite3Query q = db.RunQuery("select name from sqlite_master where type='table' and name not like 'sqlite\\_%' escape '\\'");
    while (!q.AtEnd()) {
        names.push_back(q.StringAt(0, ""));
        q.Step();
    }
    return names;
}

}  // namespace calibschema
