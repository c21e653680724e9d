/*
 * Builds the document store's error messages and SQL, and opens, checks and abandons its SQLite
 * files. setError is the common way out of a failure: the user sees the text whole while report
 * logs a copy with a learner table name masked by logTableName. openDocument opens with
 * OpenForeignFile and lets checkDocument refuse a file whose schema holds an object
 * FindSchemaExtra reports. Rows are written as literal SQL from insertRow or through RowInserter,
 * one prepared statement reused per row.
 */
#include "document/DocumentInternal.h"

#include <sqlite3.h>

#include "storage/TextCodec.h"

namespace docstore {

std::string logTableName(const std::string& table) {
    static const std::string kPrefix = "PESEL";
    // "PESEL123" becomes "PESEL***", keeping the length; a lower-case "pesel123" or any name
    // shorter than the prefix fails the compare and is returned unchanged.
    if (table.compare(0, kPrefix.size(), kPrefix) != 0) return table;
    return kPrefix + std::string(table.size() - kPrefix.size(), '*');
}

void report(classFunction& f, const std::string& shown, const std::string& logged, const std::string& tag) {
    if (!tag.empty()) {
        f.vFunSetError(logged, tag);
        // A log that could not be written left its own text: that one is shown.
        if (f.ossError.str() != logged) return;
    }
    // clear() resets the stream's failure flags as well, so the shown text goes into an empty,
    // usable stream.
    f.ossError.str("");
    f.ossError.clear();
    f.ossError << shown;
}

void setError(classFunction& f, const std::string& text, const std::string& tag, const std::string& table) {
    std::string logged = text;
    std::string masked = logTableName(table);
    // The replace runs only for a masked name: table "PESEL12" in "Tablica już istnieje: PESEL12"
    // is logged as "PESEL**" while the user sees it whole.
    if (!table.empty() && masked != table) f.vFunStrReplaceAll(logged, table, masked);
    report(f, text, logged, tag);
}

std::string tooLongText(const std::string& rowId) {
    if (rowId == "DANE UCZNIA")
        return textcodec::ansi("Dane tego słuchacza są zbyt długie, aby je zapisać.\nProszę je skrócić.");
    if (rowId == "DANE SZKOLY")
        return textcodec::ansi("Tekst tego szablonu jest zbyt długi, aby go zapisać.\nProszę go skrócić.");
    return textcodec::ansi("Tekst tego zaświadczenia jest zbyt długi, aby go zapisać.\nProszę go skrócić.");
}

std::string kindText(const std::string& kind) {
    if (kind == "view") return textcodec::ansi("widok");
    if (kind == "trigger") return textcodec::ansi("wyzwalacz");
    if (kind == "index") return textcodec::ansi("indeks");
    if (kind == "virtual table") return textcodec::ansi("tablicę wirtualną");
    if (kind == "generated column") return textcodec::ansi("tablicę z kolumną wyliczaną");
    return kind;
}

bool openDocument(classFunction& f, CppSQLite3DB& db, const std::string& path, const std::string& tag) {
    db.OpenForeignFile(path);
    return checkDocument(f, db, tag);
}

bool checkDocument(classFunction& f, CppSQLite3DB& db, const std::string& tag) {
    std::string kind, name;
    if (!db.FindSchemaExtra(&kind, &name)) return true;
    // The file is closed before the message is set, and the object's name goes in as the table so
    // a name in learner form is masked in the log.
    db.CloseFile();
    setError(f,
             textcodec::ansi("Plik nie jest dokumentem programu: zawiera ") + kindText(kind) +
                 textcodec::ansi(" „") + name + textcodec::ansi("”.\nPlik nie został odczytany ani zmieniony."),
             tag, name);
    return false;
}

void abandon(CppSQLite3DB& db) {
    try {
        // sqlite3_get_autocommit is zero only inside an open transaction, so the rollback runs
        // only then; the close has its own try and still runs when the rollback throws.
        if (db.IsOpen() && !sqlite3_get_autocommit(db.Handle())) db.ExecuteStatement("rollback transaction;");
    } catch (...) {
    }
    try {
        db.CloseFile();
    } catch (...) {
    }
}

std::string createRowTable(const std::string& table) {
    return "create table " + sqltext::ident(table) + "( id TEXT, comp_name TEXT, value TEXT )";
}

std::string insertRow(const std::string& table, const std::string& id, const std::string& compName,
                      const std::string& value) {
    std::string sql;
    sql.reserve(64 + table.size() + id.size() + compName.size() + value.size());
    sql += "insert into ";
    sql += sqltext::ident(table);
    sql += "( `id`, `comp_name`, `value` ) values( ";
    sql += sqltext::literal(id);
    sql += ", ";
    sql += sqltext::literal(compName);
    sql += ", ";
    sql += sqltext::literal(value);
    sql += " )";
    return sql;
}

RowInserter::RowInserter(CppSQLite3DB& db, const std::string& table) : db_(db.Handle()) {
    std::string sql = "insert into " + sqltext::ident(table) + "( `id`, `comp_name`, `value` ) values( ?, ?, ? )";
    int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt_, nullptr);
    if (rc != SQLITE_OK) throw CppSQLite3Exception(rc, sqlite3_errmsg(db_));
}

RowInserter::~RowInserter() { sqlite3_finalize(stmt_); }

int RowInserter::insert(const std::string& id, const std::string& compName, const std::string& value) {
    // SQLITE_STATIC binds without a copy; that holds because the bindings are cleared before
    // insert returns.
    sqlite3_bind_text(stmt_, 1, id.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(stmt_, 2, compName.c_str(), -1, SQLITE_STATIC);
    sqlite3_bind_text(stmt_, 3, value.c_str(), -1, SQLITE_STATIC);
    int rc = sqlite3_step(stmt_);
    // Reset and cleared before the result is checked, so the statement is ready for the next row
    // even after a failure.
    sqlite3_reset(stmt_);
    sqlite3_clear_bindings(stmt_);
    if (rc != SQLITE_DONE) throw CppSQLite3Exception(rc, sqlite3_errmsg(db_));
    return sqlite3_changes(db_);
}

}  // namespace docstore
