// Format of the calibration file, shared by its loader, the start-up upgrade
// and the import check. Not part of classFunction.
#pragma once

#include <string>
#include <vector>

#include "layout/LayoutTypes.h"

class CppSQLite3DB;

namespace calibschema {

// One column of a calibration table and the record field it goes to: either
// text or number is set.
struct Column {
    const char* name;
    std::string structCalibData::*text;
    int structCalibData::*number;
};

// The thirteen columns in table order (name ... version).
extern const Column kColumns[13];
constexpr int kColumnCount = 13;

// "create table if not exists `table`( name  TEXT, ... version INTEGER )"
std::string createStatement(const std::string& table);

// "Wel1" to "Wel9": the only calibration tables the program knows.
bool isCalibTable(const std::string& name);
// Their work tables, "Wel1_TMP" to "Wel9_TMP", in any letter case.
bool isWorkTable(const std::string& name);
std::string workTableName(const std::string& table);

// Names of the file's own tables (no views, indexes or sqlite_ tables), in
// schema order. Throws CppSQLite3Exception.
std::vector<std::string> tableNames(CppSQLite3DB& db);

}  // namespace calibschema
