/*
 * Holds the out-of-line store helpers: fileThere reports a missing file, executeBound runs one
 * statement with text-bound values, and changeRows joins both with withFile, so that one change
 * statement on an existing file succeeds only when it changes a row.
 */
#include "layout/LayoutStore.h"

#include <sqlite3.h>

#include "storage/FileSys.h"
#include "storage/TextCodec.h"

namespace layoutstore {

bool fileThere(classFunction& f, const std::string& path, const char* tag, const char* missingText) {
    if (filesys::fileExists(path)) return true;
    f.vFunSetError(textcodec::ansi(missingText) + textcodec::pathText(path), tag);
    return false;
}

int executeBound(CppSQLite3DB& db, const std::string& sql, const std::vector<std::string>& values) {
    sqlite3* h = db.Handle();
    if (!h) throw CppSQLite3Exception(CppSQLite3Exception::kLayerError, "Database not open");
    sqlite3_stmt* stmt = nullptr;
    int rc = sqlite3_prepare_v2(h, sql.c_str(), int(sql.size()), &stmt, nullptr);
    if (rc != SQLITE_OK) throw CppSQLite3Exception(rc, sqlite3_errmsg(h));
    // Parameters are numbered from 1, so values[0] fills the first ?; binding stops at the first
    // failing code, and the byte length keeps each text whole.
    for (size_t i = 0; i < values.size() && rc == SQLITE_OK; ++i)
        rc = sqlite3_bind_text(stmt, int(i + 1), values[i].data(), int(values[i].size()), SQLITE_TRANSIENT);
    if (rc == SQLITE_OK) {
        rc = sqlite3_step(stmt);
        // A statement that yields a row still ran, so SQLITE_ROW counts as success; only its first
        // step is taken.
        if (rc == SQLITE_DONE || rc == SQLITE_ROW) rc = SQLITE_OK;
    }
    if (rc != SQLITE_OK) {
        // The exception is built before finalize, so it carries the message of the failing bind or
        // step.
        CppSQLite3Exception e(rc, sqlite3_errmsg(h));
        sqlite3_finalize(stmt);
        throw e;
    }
    sqlite3_finalize(stmt);
    // Counts the rows changed by the latest insert, update or delete on this connection.
    return sqlite3_changes(h);
}

bool changeRows(classFunction& f, const std::string& path, const std::string& sql, const char* tag,
                const char* errorPrefix, const std::string& noChangeText, const std::vector<std::string>& values) {
    if (!fileThere(f, path, tag)) return false;
    int changed = 0;
    if (!withFile(f, path, tag, errorPrefix,
                  [&](CppSQLite3DB& db) { changed = values.empty() ? db.ExecuteStatement(sql) : executeBound(db, sql, values); }))
        return false;
    if (changed > 0) return true;
    // Zero rows changed, such as a delete of an absent name, is a failure.
    f.vFunSetError(noChangeText, tag);
    return false;
}

}  // namespace layoutstore
