// Shared fixture of the print layout store tests: small calibration and
// settings files built by the test inside its temporary folder.
#pragma once

#include <dirent.h>
#include <sqlite3.h>

#include <string>
#include <vector>

#include "storage/TextCodec.h"
#include "support/TestEnv.h"

namespace layouttest {

using testenv::A;

class LayoutTest : public testenv::DataFolderTest {
protected:
    std::string userCalib() { return fn.strFunGetCalibFilePath(false); }

    // The shipped calibration with its nine tables emptied: the shipped
    // entries of the certificate forms stay out of the cases built here.
    void installEmptyCalibration() {
        installShippedCalibration();
        for (int n = 1; n <= 9; ++n) sql(userCalib(), "delete from Wel" + std::to_string(n));
    }
    std::string userSettings() { return fn.strFunGetSettingsFilePath(false); }

    // Runs SQL written in UTF-8 (stored as Windows-1250) on a file, making it.
    static void sql(const std::string& path, const std::string& utf8) {
        CppSQLite3DB db;
        db.OpenFile(path);
        db.ExecuteStatement(textcodec::utf8ToCp1250(utf8));
    }

    // Rows of a query as "a|b|c" (NULL as "NULL"), texts back in UTF-8.
    static std::vector<std::string> rows(const std::string& path, const std::string& query) {
        std::vector<std::string> out;
        CppSQLite3DB db;
        db.OpenFile(path);
        CppSQLite3Query q = db.RunQuery(query);
        for (; !q.AtEnd(); q.Step()) {
            std::string row;
            for (int i = 0; i < q.ColumnCount(); ++i) {
                if (i) row += "|";
                row += q.ColumnType(i) == SQLITE_NULL ? std::string("NULL") : textcodec::cp1250ToUtf8(q.StringAt(i, ""));
            }
            out.push_back(row);
        }
        return out;
    }

    static std::vector<std::string> tables(const std::string& path) {
        return rows(path, "select name from sqlite_master where type='table' order by rowid");
    }

    // Creates a calibration table as the shipped schema does.
    static void createCalibTable(const std::string& path, const std::string& table) {
        sql(path, "create table if not exists " + table +
                      "( name  TEXT, x1 INTEGER, y1 INTEGER, x2 INTEGER, y2 INTEGER, font_name TEXT, font_size "
                      "INTEGER, font_align INTEGER, font_style_bold INTEGER, font_style_italic INTEGER, "
                      "font_style_underline INTEGER, font_style_strike INTEGER, version INTEGER )");
    }

    // One entry; the other numbers follow x1 so rows are told apart.
    static void entry(const std::string& path, const std::string& table, const std::string& name, int version,
                      int x1, const std::string& font = "Arial") {
        createCalibTable(path, table);
        std::string v = std::to_string(version);
        auto n = [&](int add) { return "'" + std::to_string(x1 + add) + "'"; };
        sql(path, "insert into " + table + " values(" + sqltext::literal(name) + ", " + n(0) + ", " + n(1) + ", " +
                      n(2) + ", " + n(3) + ", " + sqltext::literal(font) + ", '12', '1', '0', '1', '0', '1', '" +
                      v + "')");
    }

    // Names of a folder's entries (for leftover temporary or journal files).
    static std::vector<std::string> folderEntries(const std::string& dir) {
        std::vector<std::string> names;
        if (DIR* d = ::opendir(dir.c_str())) {
            while (dirent* e = ::readdir(d)) {
                std::string n = e->d_name;
                if (n != "." && n != "..") names.push_back(n);
            }
            ::closedir(d);
        }
        return names;
    }

    std::string lastError() { return textcodec::cp1250ToUtf8(fn.ossError.str()); }
    std::vector<std::string> logUtf8() {
        std::vector<std::string> out;
        for (const auto& r : logRows()) out.push_back(textcodec::cp1250ToUtf8(r));
        return out;
    }
};

}  // namespace layouttest
