// Helpers shared by the document store's sources (not part of classFunction).
#pragma once

#include <string>

#include "storage/classFunction.h"


namespace docstore {

// Learner tables are named after the PESEL number, which must not reach the
// log: "PESEL" stays, every byte after it becomes '*'. Other names are kept.
std::string logTableName(const std::string& table);

// ossError := text; the log row under tag (none when tag is empty) gets the
// same text with every occurrence of table shown as logTableName(table).
void setError(classFunction& f, const std::string& text, const std::string& tag, const std::string& table);
// ossError := shown; the log row under tag gets logged instead.
void report(classFunction& f, const std::string& shown, const std::string& logged, const std::string& tag);

// Opens a document (or the working file, a copy of one) with the limits of a
// file from outside the program. False, with the message set and logged under
// tag, when its schema holds something a document never has; then the file is
// closed and nothing was read. Throws CppSQLite3Exception.
bool openDocument(classFunction& f, CppSQLite3DB& db, const std::string& path, const std::string& tag);
// The same test on a file opened already with OpenForeignFile.
bool checkDocument(classFunction& f, CppSQLite3DB& db, const std::string& tag);
// What a save the store refuses as too big (SQLITE_TOOBIG) says, in the
// program's words, by the id of the row that did not fit: the learner's data,
// the school-data template or else a certificate's text, to be shortened.
std::string tooLongText(const std::string& rowId);
// Polish name of a kind of schema object, as the messages say it.
std::string kindText(const std::string& kind);

// Rolls back an open transaction and closes the file, swallowing every
// failure: used on the way out of an error handler.
void abandon(CppSQLite3DB& db);

// Runs the query on the open file and hands each row to onRow, which returns
// false to stop early (then the result is false). Throws CppSQLite3Exception;
// the cursor is released on every path, so the file can be closed after it.
template <typename OnRow>
bool readRows(CppSQLite3DB& db, const std::string& sql, OnRow onRow) {
    CppSQLite3Query q = db.RunQuery(sql);
    for (; !q.AtEnd(); q.Step())
        if (!onRow(q)) return false;
    q.Release();
    return true;
}

// "create table `name`( id TEXT, comp_name TEXT, value TEXT )"
std::string createRowTable(const std::string& table);
// "insert into `name`( `id`, `comp_name`, `value` ) values( '..', '..', '..' )"
std::string insertRow(const std::string& table, const std::string& id, const std::string& compName,
                      const std::string& value);

// The insert of insertRow prepared once for a table, run per row with the
// values bound: for writers of many rows. Throws CppSQLite3Exception.
class RowInserter {
public:
    RowInserter(CppSQLite3DB& db, const std::string& table);
    ~RowInserter();
    RowInserter(const RowInserter&) = delete;
    RowInserter& operator=(const RowInserter&) = delete;
    // The number of rows added (1).
    int insert(const std::string& id, const std::string& compName, const std::string& value);

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

}  // namespace docstore
