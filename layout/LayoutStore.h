// The store skeleton shared by the calibration and margin-set members: test
// the file, open it, run the work, close it, and report an SQLite failure by
// its code name. Not part of classFunction.
#pragma once

#include <string>
#include <vector>

#include "storage/classFunction.h"

namespace layoutstore {

// True when a file is at path; otherwise reports missingText + the path under
// tag. Opening a missing file would create an empty one.
bool fileThere(classFunction& f, const std::string& path, const char* tag,
               const char* missingText = "Plik nie istnieje.\n");

// Opens path, runs work(db) and closes the file. A CppSQLite3Exception is
// reported as errorPrefix + the code's name under tag, after the connection
// (and any transaction it held) is gone.
template <typename Work>
bool withFile(classFunction& f, const std::string& path, const char* tag, const char* errorPrefix, Work work) {
    int failure = -1;
    try {
        CppSQLite3DB db;
        // The calibration file may be one the user imported.
        db.OpenForeignFile(path);
        work(db);
        db.CloseFile();
    } catch (CppSQLite3Exception& e) {
        failure = e.Code();
    }
    if (failure == -1) return true;
    f.vFunSetError(std::string(errorPrefix) + CppSQLite3Exception::CodeName(failure), tag);
    return false;
}

// Runs one statement whose ?-parameters take values, each bound as text (never
// spliced into the SQL). Returns the rows changed; SQLite failures throw.
int executeBound(CppSQLite3DB& db, const std::string& sql, const std::vector<std::string>& values);

// One change statement on an existing file: true when it changed a row,
// otherwise noChangeText (Windows-1250) is reported under tag.
bool changeRows(classFunction& f, const std::string& path, const std::string& sql, const char* tag,
                const char* errorPrefix, const std::string& noChangeText,
                const std::vector<std::string>& values = {});

}  // namespace layoutstore
