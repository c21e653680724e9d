// Start-up upgrade: the calibration file shipped in the program folder is
// merged into the user's copy entry by entry, by version. The whole run is one
// transaction on the user's copy (merge, swap of the work tables and their
// clean-up), so an interrupted or failing run leaves the user's tables as they
// were and the next start begins again from a clean state. A look that only
// reads comes first: a start with nothing to merge writes to neither file.
#include <sqlite3.h>

#include <array>
#include <map>
#include <memory>
#include <vector>

#include "layout/CalibSchema.h"
#include "storage/FileSys.h"
#include "storage/TextCodec.h"
#include "storage/classFunction.h"

using calibschema::kColumns;

namespace {

// The work tables ("Wel1_TMP" ... "Wel9_TMP") of the open file. Other names
// read from the file are never put into a statement.
std::vector<std::string> workTables(CppSQLite3DB& db) {
    std::vector<std::string> names;
    for (std::string& name : calibschema::tableNames(db))
        if (calibschema::isWorkTable(name)) names.push_back(std::move(name));
    return names;
}

// Drops the work tables of the open file and tells how many there were.
int dropWorkTables(CppSQLite3DB& db) {
    const std::vector<std::string> names = workTables(db);
    for (const std::string& name : names) db.ExecuteStatement("drop table " + sqltext::ident(name));
    return int(names.size());
}

// Each column read as strFunSqlGetStringField and iFunSqlGetIntField read it,
// with the columns looked up once per query instead of once per value.
using Columns = std::array<int, calibschema::kColumnCount>;

Columns columnsOf(CppSQLite3Query& q) {
    Columns at;
    for (int i = 0; i < calibschema::kColumnCount; ++i) {
        try {
            at[i] = q.ColumnIndex(kColumns[i].name);
        } catch (CppSQLite3Exception&) {
            at[i] = -1;  // no such column
        }
    }
    return at;
}

// Which fields a row gives: the whole entry, or only what the merge's rule
// looks at (name and version), for a look that decides and writes nothing.
enum class Fields { Whole, Rule };

void readRow(CppSQLite3Query& q, const Columns& at, structCalibData& rec, Fields fields) {
    for (int i = 0; i < calibschema::kColumnCount; ++i) {
        const auto& col = kColumns[i];
        if (fields == Fields::Rule && col.text != &structCalibData::name && col.number != &structCalibData::version)
            continue;
        if (col.text) rec.*col.text = at[i] < 0 ? std::string("SQL_NO_VAL") : std::string(q.StringAt(at[i], ""));
        else rec.*col.number = at[i] < 0 ? -1 : q.IntAt(at[i], 0);
    }
}

// The user's entries of one table by name, each the first row of its name, as
// a lookup of the name finds it. Throws CppSQLite3Exception.
using OwnEntries = std::map<std::string, structCalibData>;

OwnEntries readOwnEntries(CppSQLite3DB& user, const std::string& table, Fields fields) {
    OwnEntries entries;
    // Only rows a comparison of the name with a text can match: text names.
    CppSQLite3Query q = user.RunQuery("select * from " + sqltext::ident(table) + " where `name`=`name`");
    if (q.AtEnd()) return entries;
    const Columns at = columnsOf(q);
    const int nameAt = q.ColumnIndex("name");
    for (; !q.AtEnd(); q.Step()) {
        if (q.ColumnType(nameAt) != SQLITE_TEXT) continue;
        structCalibData own;
        readRow(q, at, own, fields);
        entries.emplace(own.name, std::move(own));
    }
    return entries;
}

// The one rule of the merge: a shipped entry is taken when the user has no
// entry of its name or an older version of it. Gives the user's entry that
// stays, or null when the shipped one is taken.
const structCalibData* keptEntry(const OwnEntries& own, const structCalibData& shipped) {
    auto it = own.find(shipped.name);
    if (it == own.end() || shipped.version > it->second.version) return nullptr;
    return &it->second;
}

// Whether any shipped entry is to be taken or any work table was left behind
// in the user's file. Throws CppSQLite3Exception.
bool mergeHasWork(CppSQLite3DB& program, CppSQLite3DB& user) {
    if (!workTables(user).empty()) return true;
    for (const std::string& table : calibschema::tableNames(program)) {
        if (!calibschema::isCalibTable(table)) continue;
        CppSQLite3Query shipped = program.RunQuery("select * from " + sqltext::ident(table));
        if (shipped.AtEnd()) continue;  // an empty table is never merged
        const OwnEntries own = readOwnEntries(user, table, Fields::Rule);
        const Columns at = columnsOf(shipped);
        structCalibData rec;
        for (; !shipped.AtEnd(); shipped.Step()) {
            readRow(shipped, at, rec, Fields::Rule);
            if (!keptEntry(own, rec)) return true;
        }
    }
    return false;
}

// A look at both files that only reads, so that a start with nothing to merge
// writes nothing. Each file is read in one read transaction: its lock is taken
// once, not once a statement, and no journal is made. Whatever cannot be read
// counts as work: the merge then meets it and reports it.
bool nothingToMerge(CppSQLite3DB& program, CppSQLite3DB& user) {
    bool nothing = false;
    try {
        program.ExecuteStatement("begin transaction;");
        user.ExecuteStatement("begin transaction;");
        nothing = !mergeHasWork(program, user);
    } catch (CppSQLite3Exception&) {
    }
    for (CppSQLite3DB* db : {&user, &program}) {
        if (sqlite3_get_autocommit(db->Handle())) continue;
        try {
            db->ExecuteStatement("rollback transaction;");
        } catch (CppSQLite3Exception&) {
            nothing = false;
        }
    }
    return nothing;
}

// One prepared insert into a work table, run once per entry: the values go in
// as the texts a literal would carry, so they are stored alike.
class WorkTableInsert {
public:
    WorkTableInsert(CppSQLite3DB& db, const std::string& table) : db_(db.Handle()) {
        std::string columns, values;
        for (const auto& col : kColumns) {
            if (!columns.empty()) {
                columns += ", ";
                values += ", ";
            }
            columns += sqltext::ident(col.name);
            values += "?";
        }
        const std::string sql = "insert into " + sqltext::ident(table) + "(" + columns + ") values(" + values + ")";
        const int rc = sqlite3_prepare_v2(db_, sql.c_str(), -1, &stmt_, nullptr);
        if (rc != SQLITE_OK) throw CppSQLite3Exception(rc, sqlite3_errmsg(db_));
    }
    WorkTableInsert(const WorkTableInsert&) = delete;
    WorkTableInsert& operator=(const WorkTableInsert&) = delete;
    ~WorkTableInsert() { sqlite3_finalize(stmt_); }

    void run(const structCalibData& rec) {
        sqlite3_reset(stmt_);
        int i = 1;
        for (const auto& col : kColumns) {
            const std::string text = col.text ? rec.*col.text : std::to_string(rec.*col.number);
            sqlite3_bind_text(stmt_, i++, text.c_str(), -1, SQLITE_TRANSIENT);
        }
        const int rc = sqlite3_step(stmt_);
        if (rc != SQLITE_DONE) {
            // The statement's own error, as a statement run on its own reports it.
            sqlite3_reset(stmt_);
            throw CppSQLite3Exception(rc, sqlite3_errmsg(db_));
        }
    }

private:
    sqlite3* db_;
    sqlite3_stmt* stmt_ = nullptr;
};

const char* const kCheckTag = "bFunCalibCheckChanges()";
const char* const kCopyTag = "bFunSqlCopyRecords()";

}  // namespace

std::string classFunction::strFunSqlGetStringField(CppSQLite3Query* query, std::string column) {
    if (!query) return "SQL_NO_VAL";
    try {
        return query->StringByName(column.c_str(), "");
    } catch (CppSQLite3Exception&) {
        return "SQL_NO_VAL";
    }
}

int classFunction::iFunSqlGetIntField(CppSQLite3Query* query, std::string column) {
    if (!query) return -1;
    try {
        return query->IntByName(column.c_str(), 0);
    } catch (CppSQLite3Exception&) {
        return -1;
    }
}

bool classFunction::bFunSqlCopyRecords(CppSQLite3DB* programDb, CppSQLite3DB* userDb, std::string table,
                                       RecordList<structCalibDBUpdate>* updates) {
    if (!calibschema::isCalibTable(table)) {
        vFunSetError(textcodec::ansi("Błąd podczas próby sprawdzenia kalibracji.\nNieznana tablica: ") + table,
                     kCopyTag);
        return false;
    }
    const std::string work = calibschema::workTableName(table);
    int taken = 0;
    bool created = false;
    // The user's entries, read once per table, when its first entry comes.
    OwnEntries ownEntries;
    std::unique_ptr<WorkTableInsert> insert;
    // The merged entries go into the work table only when one of them comes
    // from the program: otherwise the table is never swapped in, and writing
    // it would be work thrown away.
    std::vector<structCalibData> merged;
    CppSQLite3Query program = programDb->RunQuery("select * from " + sqltext::ident(table));
    const Columns programColumns = program.AtEnd() ? Columns{} : columnsOf(program);
    while (!program.AtEnd()) {
        structCalibData shipped;
        readRow(program, programColumns, shipped, Fields::Whole);
        if (!created) {
            // A table the user's copy lacks comes with its first entry.
            try {
                userDb->ExecuteStatement(calibschema::createStatement(table));
            } catch (CppSQLite3Exception& e) {
                vFunSetError(textcodec::ansi("Błąd podczas próby sprawdzenia kalibracji.\nTworzenie tablicy.\n") +
                                 e.Message(),
                             kCopyTag);
                return false;
            }
            created = true;
            try {
                ownEntries = readOwnEntries(*userDb, table, Fields::Whole);
            } catch (CppSQLite3Exception& e) {
                vFunSetError(textcodec::ansi("Błąd podczas próby sprawdzenia kalibracji.Wybranie rekordów do porównania "
                                             "z tablicy docelowej.\n") +
                                 e.Message(),
                             kCopyTag);
                return false;
            }
            insert = std::make_unique<WorkTableInsert>(*userDb, work);
        }
        const structCalibData* kept = keptEntry(ownEntries, shipped);
        if (!kept) ++taken;
        merged.push_back(kept ? *kept : std::move(shipped));
        program.Step();
    }
    if (taken > 0) {
        for (const structCalibData& rec : merged) insert->run(rec);
        auto rec = std::make_unique<structCalibDBUpdate>();
        rec->strTmpTableName = work;
        rec->strTableName = table;
        rec->bUpdate = true;
        rec->iRecordsCount = taken;
        updates->push_back(std::move(rec));
    }
    return true;
}

bool classFunction::bFunChangeCalibDBName(RecordList<structCalibDBUpdate>* updates, CppSQLite3DB* userDb) {
    const char* tag = "bFunChangeCalibDBName()";
    bool ok = true;
    for (const auto& rec : *updates) {
        if (!calibschema::isCalibTable(rec->strTableName) ||
            rec->strTmpTableName != calibschema::workTableName(rec->strTableName)) {
            vFunSetError(textcodec::ansi("Błąd podczas próby sprawdzenia kalibracji.\nNieznana tablica: ") +
                             rec->strTableName,
                         tag);
            ok = false;
            break;
        }
        try {
            if (!userDb) throw CppSQLite3Exception(CppSQLite3Exception::kLayerError, "Database not open");
            userDb->ExecuteStatement("drop table " + sqltext::ident(rec->strTableName));
            userDb->ExecuteStatement("ALTER TABLE " + sqltext::ident(rec->strTmpTableName) + " RENAME TO " +
                                     sqltext::ident(rec->strTableName));
        } catch (CppSQLite3Exception& e) {
            // The caller's transaction is given up, so nothing after this record
            // would stay either.
            vFunSetError(textcodec::ansi("Błąd podczas próby sprawdzenia kalibracji.\n") + e.Message(), tag);
            ok = false;
            break;
        }
    }
    vFunClearList(updates);
    return ok;
}

void classFunction::vFunDeleteAllTMPTables() {
    const char* tag = "vFunDeleteAllTMPTables()";
    std::string path = strFunGetCalibFilePath(false);
    if (!filesys::fileExists(path)) {
        vFunSetError(textcodec::ansi("Błąd podczas próby sprawdzenia poprawności kalibracji, plik nie istnieje:\n") +
                         textcodec::pathText(path),
                     tag);
        return;
    }
    std::string failure;
    try {
        CppSQLite3DB db;
        db.OpenForeignFile(path);
        db.ExecuteStatement("begin transaction;");
        dropWorkTables(db);
        db.ExecuteStatement("commit transaction;");
        db.CloseFile();
    } catch (CppSQLite3Exception& e) {
        failure = e.Message();
    }
    if (!failure.empty()) vFunSetError(failure, tag);
}

bool classFunction::bFunCalibCheckChanges() {
    return bFunCalibCheckChanges(strFunGetCalibFilePath(true), strFunGetCalibFilePath(false));
}

bool classFunction::bFunCalibCheckChanges(std::string programPath, std::string userPath) {
    for (const std::string* path : {&programPath, &userPath}) {
        if (!filesys::fileExists(*path)) {
            vFunSetError(
                textcodec::ansi("Błąd podczas próby sprawdzenia poprawności kalibracji, plik nie istnieje:\n") +
                    textcodec::pathText(*path),
                kCheckTag);
            return false;
        }
    }
    RecordList<structCalibDBUpdate> updates;
    std::string failure;
    try {
        CppSQLite3DB program;
        CppSQLite3DB user;
        program.OpenFile(programPath);
        user.OpenForeignFile(userPath);
        if (nothingToMerge(program, user)) {
            user.CloseFile();
            program.CloseFile();
            return true;
        }
        program.ExecuteStatement("begin transaction;");
        user.ExecuteStatement("begin transaction;");
        // Work tables of an older, interrupted run are never reused.
        const bool stale = dropWorkTables(user) > 0;
        for (const std::string& table : calibschema::tableNames(program)) {
            if (!calibschema::isCalibTable(table)) continue;
            user.ExecuteStatement(calibschema::createStatement(calibschema::workTableName(table)));
            // Returning with the transactions open rolls both back on close.
            if (!bFunSqlCopyRecords(&program, &user, table, &updates)) return false;
        }
        // Nothing taken and nothing stale removed: the run has changed nothing,
        // so the user's file is left unwritten (no journal synced, same bytes).
        const bool changed = stale || !updates.empty();
        if (!updates.empty() && !bFunChangeCalibDBName(&updates, &user)) return false;
        dropWorkTables(user);
        program.ExecuteStatement("commit transaction;");
        user.ExecuteStatement(changed ? "commit transaction;" : "rollback transaction;");
        user.CloseFile();
        program.CloseFile();
    } catch (CppSQLite3Exception& e) {
        failure = e.Message();
    }
    if (!failure.empty()) {
        vFunSetError(textcodec::ansi("Błąd podczas próby sprawdzenia zmian kalibracji\n") + failure, kCheckTag);
        return false;
    }
    return true;
}
