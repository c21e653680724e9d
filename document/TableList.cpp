// Names out of SQLite files: every schema object, and the learners of a document.
#include "document/DocumentInternal.h"
#include "storage/FileSys.h"
#include "storage/TextCodec.h"

namespace {

const char* const kTableListTag = "bFunGetTableList";

// Appends the name column of every catalogue row the query selects. The
// messages and the log tag are those of the table list for both callers.
bool catalogueNames(classFunction& f, const std::string& path, const std::string& sql,
                    std::vector<std::string>* out) {
    if (!filesys::fileExists(path)) {
        docstore::setError(f, textcodec::ansi("Plik nie istnieje: \n:") + textcodec::pathText(path),
                           kTableListTag, "");
        return false;
    }
    CppSQLite3DB db;
    try {
        // Names only: nothing of the file's schema is run.
        db.OpenForeignFile(path);
        docstore::readRows(db, sql, [&](CppSQLite3Query& q) {
            out->push_back(q.StringByName("name", ""));
            return true;
        });
        db.CloseFile();
        return true;
    } catch (CppSQLite3Exception& e) {
        docstore::abandon(db);
        docstore::setError(f, std::string("SQL exception: \n") + CppSQLite3Exception::CodeName(e.Code()),
                           kTableListTag, "");
        return false;
    }
}

// Value of the first row of the learner's table with id "DANE UCZNIA" and the
// control name; "" when there is none.
std::string learnerField(CppSQLite3DB& db, const std::string& table, const char* compName) {
    CppSQLite3Query q = db.RunQuery("select * from " + sqltext::ident(table) +
                                    " where `id`='DANE UCZNIA' and `comp_name`=" + sqltext::literal(compName));
    std::string value;
    if (!q.AtEnd()) value = q.StringByName("value", "");
    q.Release();
    return value;
}

}  // namespace

bool classFunction::bFunGetTableList(std::string path, RecordList<structTableListItem>* out) {
    std::vector<std::string> names;
    bool ok = catalogueNames(*this, path, "select * from sqlite_master", &names);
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
    // passed over instead of stopping the list.
    std::vector<std::string> tables;
    if (!catalogueNames(*this, path,
                        "select name from sqlite_master where type='table' and name not like 'sqlite_%'", &tables))
        return false;
    if (!filesys::fileExists(path)) return false;
    CppSQLite3DB db;
    try {
        if (!docstore::openDocument(*this, db, path, "bFunGetStudentsList")) return false;
        for (const auto& table : tables) {
            std::string surname = learnerField(db, table, "Nazwisko_DATA_EDIT");
            std::string firstName = learnerField(db, table, "Imie_DATA_EDIT");
            auto item = std::make_unique<structStudentListItem>();
            item->display = surname + " " + firstName;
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
