// Learner tables of a document: one table per learner, rows ( id, comp_name,
// value ) in the order the forms hand them over.
#include <fcntl.h>
#include <unistd.h>

#include <sqlite3.h>

#include "document/DocumentInternal.h"
#include "platform/core/Progress.h"
#include "storage/FileSys.h"
#include "storage/TextCodec.h"

namespace {

std::string missingFile(const std::string& path) {
    return textcodec::ansi("Plik nie istnieje: \n") + textcodec::pathText(path);
}

// Kind of the schema object other than a table that bears the name ("" when
// none does).
std::string otherObjectNamed(CppSQLite3DB& db, const std::string& name) {
    CppSQLite3Query q = db.RunQuery("select type from sqlite_master where type<>'table' and name=" +
                                    sqltext::literal(name) + " collate nocase");
    std::string kind = q.AtEnd() ? "" : q.StringAt(0, "");
    q.Release();
    return kind;
}

// Writes a learner's table in one transaction: the drops, the creation and
// every insert commit together or not at all, so a failure never leaves a
// learner without rows. When replace is false an existing table is refused.
bool writeLearnerTable(classFunction& f, const std::string& path, const std::string& table,
                       RecordList<structDataRow>* rows, bool replace, const std::string* previousTable,
                       const std::string& tag) {
    if (!filesys::fileExists(path)) {
        docstore::setError(f, missingFile(path), tag, "");
        return false;
    }
    CppSQLite3DB db;
    const structDataRow* writing = nullptr;  // the row being inserted, for a refusal's words
    try {
        if (!docstore::openDocument(f, db, path, tag)) return false;
        if (!replace && db.HasTable(table)) {
            db.CloseFile();
            docstore::setError(f, textcodec::ansi("Tablica już istnieje: ") + table, tag, table);
            return false;
        }
        db.ExecuteStatement("begin transaction;");
        if (replace) {
            // "if exists" also finds a name that differs only in letter case,
            // which SQLite takes for the same table.
            if (previousTable && *previousTable != table)
                db.ExecuteStatement("drop table if exists " + sqltext::ident(*previousTable));
            db.ExecuteStatement("drop table if exists " + sqltext::ident(table));
        }
        // Tables, indexes and views share one name space, letter case aside.
        std::string kind = otherObjectNamed(db, table);
        if (!kind.empty()) {
            docstore::abandon(db);
            docstore::setError(f,
                               textcodec::ansi("Tablicy ucznia „") + table +
                                   textcodec::ansi("” nie można zapisać: w pliku jest już ") +
                                   docstore::kindText(kind) + textcodec::ansi(" o tej nazwie."),
                               tag, table);
            return false;
        }
        db.ExecuteStatement(docstore::createRowTable(table));
        platform::Progress* progress = platform::waitProgress();
        if (rows) {
            for (const auto& row : *rows) {
                writing = row.get();
                std::string insert = docstore::insertRow(table, row->id, row->comp_name, row->value);
                if (db.ExecuteStatement(insert) == 0) {
                    docstore::abandon(db);
                    // The statement holds learner values: shown to the user, never logged.
                    docstore::setError(f, textcodec::ansi("Błąd dodania wpisu do bazy:\n") + insert, "", table);
                    return false;
                }
                if (progress) progress->step();
            }
        }
        db.ExecuteStatement("commit transaction;");
        db.CloseFile();
        return true;
    } catch (CppSQLite3Exception& e) {
        docstore::abandon(db);
        if (e.Code() == SQLITE_TOOBIG && writing)
            docstore::setError(f, docstore::tooLongText(writing->id), tag, table);
        else
            docstore::setError(f, std::string("SQLite exception: ") + CppSQLite3Exception::CodeName(e.Code()), tag,
                               table);
        return false;
    }
}

}  // namespace

bool classFunction::bFunSaveCertData(std::string path, std::string table, RecordList<structDataRow>* rows) {
    return writeLearnerTable(*this, path, table, rows, false, nullptr, "bFunSaveCertData()");
}

bool classFunction::bFunReplaceCertData(std::string path, std::string table, RecordList<structDataRow>* rows,
                                        std::string previousTable) {
    return writeLearnerTable(*this, path, table, rows, true, previousTable.empty() ? nullptr : &previousTable,
                             "bFunReplaceCertData()");
}

bool classFunction::bFunReplaceCertData(std::string path, std::string table, RecordList<structDataRow>* rows,
                                        const std::string* previousTable) {
    return writeLearnerTable(*this, path, table, rows, true, previousTable, "bFunReplaceCertData()");
}

bool classFunction::bFunLoadCertData(std::string path, std::string table, RecordList<structDataRow>* out) {
    const char* tag = "bFunLoadCertData";
    if (!filesys::fileExists(path)) {
        docstore::setError(*this, missingFile(path), tag, "");
        return false;
    }
    CppSQLite3DB db;
    try {
        if (!docstore::openDocument(*this, db, path, tag)) return false;
        if (!db.HasTable(table)) {
            db.CloseFile();
            docstore::setError(*this, textcodec::ansi("Tablica nie istnieje: \n") + table, tag, table);
            return false;
        }
        bool whole = docstore::readRows(db, "select * from " + sqltext::ident(table), [&](CppSQLite3Query& q) {
            auto row = std::make_unique<structDataRow>();
            // A row that cannot be read whole fails the load: a blank learner
            // shown in the forms would later be saved over the real rows.
            if (!bFunGetValue(&q, "id", &row->id) || !bFunGetValue(&q, "comp_name", &row->comp_name) ||
                !bFunGetValue(&q, "value", &row->value))
                return false;
            if (out) out->push_back(std::move(row));
            return true;
        });
        db.CloseFile();
        return whole;
    } catch (CppSQLite3Exception& e) {
        docstore::abandon(db);
        docstore::setError(*this, std::string("SQL exception: \n") + CppSQLite3Exception::CodeName(e.Code()),
                           "bFunLoadCertData()", table);
        return false;
    }
}

bool classFunction::bFunDeleteTable(std::string path, std::string table) {
    if (!filesys::fileExists(path)) {
        docstore::setError(*this, missingFile(path), "bFunDeleteTable", "");
        return false;
    }
    CppSQLite3DB db;
    try {
        if (!docstore::openDocument(*this, db, path, "bFunDeleteTable")) return false;
        if (db.HasTable(table)) db.ExecuteStatement("drop table " + sqltext::ident(table));
        db.CloseFile();
        return true;
    } catch (CppSQLite3Exception& e) {
        docstore::abandon(db);
        docstore::setError(*this, std::string("SQL exception: \n") + CppSQLite3Exception::CodeName(e.Code()),
                           "bFunDeleteTable()", table);
        return false;
    }
}

int classFunction::iFunCheckIsStudentExists(std::string path, std::string table, bool create) {
    const char* tag = "iFunCheckIsStudentExists";
    CppSQLite3DB db;
    try {
        if (!filesys::fileExists(path) && create && !path.empty()) {
            // The working file holds learners' data: owner only. An empty
            // file is an empty database to SQLite.
            int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
            // Where no file can be made, SQLite's own open would fail the same way.
            if (fd < 0) throw CppSQLite3Exception(SQLITE_CANTOPEN, "unable to open database file");
            ::close(fd);
        }
        if (!filesys::fileExists(path)) {
            docstore::setError(*this, missingFile(path), tag, "");
            return -1;
        }
        if (!docstore::openDocument(*this, db, path, tag)) return -1;
        // Letter case does not tell two tables apart to SQLite: "pesel1a" is "PESEL1A".
        bool found = db.RunScalar("select count(*) from sqlite_master where type='table' and name=" +
                                  sqltext::literal(table) + " collate nocase") > 0;
        db.CloseFile();
        return found ? 1 : 0;
    } catch (CppSQLite3Exception& e) {
        docstore::abandon(db);
        docstore::setError(*this, std::string("SQLite exception: \n") + CppSQLite3Exception::CodeName(e.Code()),
                           tag, table);
        return -1;
    }
}

bool classFunction::bFunGetValue(CppSQLite3Query* query, std::string column, std::string* out) {
    try {
        if (!query) throw CppSQLite3Exception(CppSQLite3Exception::kLayerError, "Null query");
        const char* text = query->ValueByName(column.c_str());
        if (out) *out = text ? text : "";
        return true;
    } catch (CppSQLite3Exception& e) {
        docstore::setError(*this, std::string("SQL exception: \n") + CppSQLite3Exception::CodeName(e.Code()),
                           "bFunGetValue", "");
        return false;
    }
}
