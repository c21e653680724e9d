// Names out of SQLite files: every schema object, and the learners of a document.
#include <cstring>

#include "document/DocumentInternal.h"
#include "storage/FileSys.h"
#include "storage/TextCodec.h"

namespace {

const char* const kTableListTag = "bFunGetTableList";

// Appends the name column of every catalogue row the query selects, on a
// connection opened here and left open for the caller (closed on failure).
// The messages and the log tag are those of the table list for both callers.
bool catalogueNames(classFunction& f, CppSQLite3DB& db, const std::string& path, const std::string& sql,
                    std::vector<std::string>* out) {
    if (!filesys::fileExists(path)) {
        docstore::setError(f, textcodec::ansi("Plik nie istnieje: \n:") + textcodec::pathText(path),
                           kTableListTag, "");
        return false;
    }
    try {
        // Names only: nothing of the file's schema is run.
        db.OpenForeignFile(path);
        docstore::readRows(db, sql, [&](CppSQLite3Query& q) {
            out->push_back(q.StringByName("name", ""));
            return true;
        });
        return true;
    } catch (CppSQLite3Exception& e) {
        docstore::abandon(db);
        docstore::setError(f, std::string("SQL exception: \n") + CppSQLite3Exception::CodeName(e.Code()),
                           kTableListTag, "");
        return false;
    }
}

// The learner's display name: the first surname row and the first first-name
// row with id "DANE UCZNIA" (each "" when there is none), read in one pass.
std::string displayName(CppSQLite3DB& db, const std::string& table) {
    std::string field[2];
    bool found[2] = {false, false};
    docstore::readRows(db,
                       "select `comp_name`, `value` from " + sqltext::ident(table) +
                           " where `id`='DANE UCZNIA' and `comp_name` in ('Nazwisko_DATA_EDIT', 'Imie_DATA_EDIT')",
                       [&](CppSQLite3Query& q) {
                           int i = std::strcmp(q.StringAt(0, ""), "Nazwisko_DATA_EDIT") == 0 ? 0 : 1;
                           if (!found[i]) field[i] = q.StringAt(1, "");
                           found[i] = true;
                           return !(found[0] && found[1]);
                       });
    return field[0] + " " + field[1];
}

}  // namespace

bool classFunction::bFunGetTableList(std::string path, RecordList<structTableListItem>* out) {
    std::vector<std::string> names;
    CppSQLite3DB db;
    bool ok = catalogueNames(*this, db, path, "select * from sqlite_master", &names);
    if (ok) db.CloseFile();
    // Names read before a failure are handed over too.
    for (auto& name : names) {
        auto item = std::make_unique<structTableListItem>();
        item->name = std::move(name);
        if (out) out->push_back(std::move(item));
    }
    return ok;
}

bool classFunction::bFunGetStudentsList(std::string path, RecordList<structStudentListItem>* out) {
    // Only real tables are learners: an index, view or trigger in the file is
    // passed over instead of stopping the list. One connection reads the
    // names and the learners (the file's schema is read once).
    std::vector<std::string> tables;
    CppSQLite3DB db;
    if (!catalogueNames(*this, db, path,
                        "select name from sqlite_master where type='table' and name not like 'sqlite_%'", &tables))
        return false;
    try {
        if (!docstore::checkDocument(*this, db, "bFunGetStudentsList")) return false;
        for (const auto& table : tables) {
            auto item = std::make_unique<structStudentListItem>();
            item->display = displayName(db, table);
            item->table = table;
            if (out) out->push_back(std::move(item));
        }
        db.CloseFile();
        return true;
    } catch (CppSQLite3Exception& e) {
        docstore::abandon(db);
        docstore::setError(*this, std::string("SQL exception: \n") + CppSQLite3Exception::CodeName(e.Code()),
                           "bFunGetStudentsList", "");
        return false;
    }
}
