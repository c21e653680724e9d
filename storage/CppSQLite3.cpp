/*
 * Implements the SQLite wrapper. CppSQLite3DB holds one connection and, in RunQuery, steps a new
 * statement once before handing it to a CppSQLite3Query cursor that owns and finalizes it. Cursors
 * pass their statement on when copied or assigned, so only the last holder finalizes it. Failures
 * of open, prepare, step, finalize, exec and close are thrown as CppSQLite3Exception, whose
 * message is built with sqlite3_mprintf and freed by its destructor.
 */
#include "storage/CppSQLite3.h"

#include <sqlite3.h>

#include <cstring>

namespace {
constexpr int kBusyTimeoutMs = 60000;

// Indexed by primary result code, so the order must follow SQLite's numbering from SQLITE_OK (0)
// to SQLITE_RANGE (25).
const char* const kPrimaryNames[] = {
    "SQLITE_OK",       "SQLITE_ERROR",    "SQLITE_INTERNAL", "SQLITE_PERM",     "SQLITE_ABORT",
    "SQLITE_BUSY",     "SQLITE_LOCKED",   "SQLITE_NOMEM",    "SQLITE_READONLY", "SQLITE_INTERRUPT",
    "SQLITE_IOERR",    "SQLITE_CORRUPT",  "SQLITE_NOTFOUND", "SQLITE_FULL",     "SQLITE_CANTOPEN",
    "SQLITE_PROTOCOL", "SQLITE_EMPTY",    "SQLITE_SCHEMA",   "SQLITE_TOOBIG",   "SQLITE_CONSTRAINT",
    "SQLITE_MISMATCH", "SQLITE_MISUSE",   "SQLITE_NOLFS",    "SQLITE_AUTH",     "SQLITE_FORMAT",
    "SQLITE_RANGE"};
}  // namespace

// ---------------------------------------------------------------------------------------
CppSQLite3Exception::CppSQLite3Exception(int code_, const char* text, bool freeText) : code(code_) {
    // Code 1 with text "no such table: t" gives "SQLITE_ERROR[1]: no such table: t". The text is
    // copied first, so freeText may release it here.
    message = sqlite3_mprintf("%s[%d]: %s", CodeName(code_), code_, text ? text : "");
    if (freeText && text) sqlite3_free(const_cast<char*>(text));
}

// Gives the copy its own buffer, since each object frees its message in its destructor.
CppSQLite3Exception::CppSQLite3Exception(const CppSQLite3Exception& other) : code(other.code), message(nullptr) {
    if (other.message) message = sqlite3_mprintf("%s", other.message);
}

CppSQLite3Exception::~CppSQLite3Exception() {
    if (message) sqlite3_free(message);
}

// Extended result codes, such as 266 for a read I/O error, fall outside 0..25 and are named
// UNKNOWN_ERROR.
const char* CppSQLite3Exception::CodeName(int code) {
    if (code >= 0 && code <= 25) return kPrimaryNames[code];
    switch (code) {
        case 100: return "SQLITE_ROW";
        case 101: return "SQLITE_DONE";
        case kLayerError: return "CPPSQLITE_ERROR";
        default: return "UNKNOWN_ERROR";
    }
}

// ---------------------------------------------------------------------------------------
CppSQLite3Query::CppSQLite3Query()
    : db(nullptr), stmt(nullptr), atEnd(true), columnCount(0), ownsStatement(false) {}

CppSQLite3Query::CppSQLite3Query(sqlite3* db_, sqlite3_stmt* stmt_, bool atEnd_, bool owns)
    : db(db_), stmt(stmt_), atEnd(atEnd_), columnCount(stmt_ ? sqlite3_column_count(stmt_) : 0),
      ownsStatement(owns) {}

// Taking leaves other with a null stmt, so its Release and destructor finalize nothing though it
// keeps db and ownsStatement.
CppSQLite3Query::CppSQLite3Query(CppSQLite3Query& other)
    : db(nullptr), stmt(nullptr), atEnd(true), columnCount(0), ownsStatement(false) {
    take(other);
}

CppSQLite3Query::CppSQLite3Query(CppSQLite3Query&& other) noexcept
    : db(nullptr), stmt(nullptr), atEnd(true), columnCount(0), ownsStatement(false) {
    take(other);
}

// Errors from finalizing the old statement are dropped so other's statement is still taken over.
CppSQLite3Query& CppSQLite3Query::operator=(CppSQLite3Query& other) {
    if (this == &other) return *this;
    try {
        Release();
    } catch (...) {
    }
    take(other);
    return *this;
}

CppSQLite3Query& CppSQLite3Query::operator=(CppSQLite3Query&& other) { return operator=(other); }

void CppSQLite3Query::take(CppSQLite3Query& other) {
    db = other.db;
    stmt = other.stmt;
    atEnd = other.atEnd;
    columnCount = other.columnCount;
    ownsStatement = other.ownsStatement;
    other.stmt = nullptr;
}

CppSQLite3Query::~CppSQLite3Query() {
    try {
        Release();
    } catch (...) {
    }
}

// stmt is null for a default cursor, one whose statement was taken, an owned one that was
// released, and one whose Step failed.
void CppSQLite3Query::RequireStatement() {
    if (!stmt) throw CppSQLite3Exception(CppSQLite3Exception::kLayerError, "Null Virtual Machine pointer");
}

int CppSQLite3Query::ColumnCount() {
    RequireStatement();
    return columnCount;
}

// Case-sensitive and first match wins, so with duplicate column names the leftmost is used.
int CppSQLite3Query::ColumnIndex(const char* name) {
    RequireStatement();
    if (name) {
        for (int i = 0; i < columnCount; ++i) {
            const char* col = sqlite3_column_name(stmt, i);
            if (col && std::strcmp(col, name) == 0) return i;
        }
    }
    throw CppSQLite3Exception(CppSQLite3Exception::kLayerError, "Invalid field name requested");
}

int CppSQLite3Query::ColumnType(int index) {
    RequireStatement();
    if (index < 0 || index > columnCount - 1)
        throw CppSQLite3Exception(CppSQLite3Exception::kLayerError, "Invalid field index requested");
    return sqlite3_column_type(stmt, index);
}

// Unlike StringByName, a NULL value is not replaced: sqlite3_column_text then returns a null
// pointer.
const char* CppSQLite3Query::ValueByName(const char* name) {
    int index = ColumnIndex(name);
    return reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
}

int CppSQLite3Query::IntAt(int index, int nullValue) {
    if (ColumnType(index) == SQLITE_NULL) return nullValue;
    return sqlite3_column_int(stmt, index);
}

int CppSQLite3Query::IntByName(const char* name, int nullValue) { return IntAt(ColumnIndex(name), nullValue); }

const char* CppSQLite3Query::StringAt(int index, const char* nullValue) {
    if (ColumnType(index) == SQLITE_NULL) return nullValue;
    // The text belongs to the statement and stays valid only until the next Step or Release.
    return reinterpret_cast<const char*>(sqlite3_column_text(stmt, index));
}

const char* CppSQLite3Query::StringByName(const char* name, const char* nullValue) {
    return StringAt(ColumnIndex(name), nullValue);
}

bool CppSQLite3Query::AtEnd() {
    RequireStatement();
    return atEnd;
}

void CppSQLite3Query::Step() {
    RequireStatement();
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) {
        atEnd = true;
    } else if (rc == SQLITE_ROW) {
        atEnd = false;
    } else {
        // Finalized whatever ownsStatement says; the thrown code is the one finalize reports, and
        // the null stmt makes later calls throw.
        int frc = sqlite3_finalize(stmt);
        stmt = nullptr;
        throw CppSQLite3Exception(frc, db ? sqlite3_errmsg(db) : "");
    }
}

void CppSQLite3Query::Release() {
    if (stmt && ownsStatement) {
        int rc = sqlite3_finalize(stmt);
        // Cleared before the throw so a second Release or the destructor cannot finalize it twice.
        stmt = nullptr;
        if (rc != SQLITE_OK) throw CppSQLite3Exception(rc, db ? sqlite3_errmsg(db) : "");
    }
}

// ---------------------------------------------------------------------------------------
CppSQLite3DB::CppSQLite3DB() : db(nullptr), busyTimeoutMs(kBusyTimeoutMs) {}

CppSQLite3DB::~CppSQLite3DB() {
    try {
        CloseFile();
    } catch (...) {
    }
}

void CppSQLite3DB::OpenFile(const char* path) {
    // A second open on the same object must not leak the first handle.
    CloseFile();
    int rc = sqlite3_open(path ? path : "", &db);
    if (rc != SQLITE_OK) {
        const char* msg = db ? sqlite3_errmsg(db) : "";
        throw CppSQLite3Exception(rc, msg);
    }
    SetBusyWait(busyTimeoutMs);
}

void CppSQLite3DB::OpenForeignFile(const std::string& path) {
    OpenFile(path);
    // A computed value larger than this fails with SQLITE_TOOBIG instead of
    // taking the memory it asks for.
    sqlite3_limit(db, SQLITE_LIMIT_LENGTH, kForeignValueLimit);
    sqlite3_db_config(db, SQLITE_DBCONFIG_TRUSTED_SCHEMA, 0, nullptr);
    sqlite3_db_config(db, SQLITE_DBCONFIG_DEFENSIVE, 1, nullptr);
}

// Virtual tables are stored with type 'table' and sql beginning "create virtual"; the case
// expression renames their kind.
bool CppSQLite3DB::FindSchemaExtra(std::string* kind, std::string* name) {
    {
        CppSQLite3Query q = RunQuery(
            "select case when type='table' then 'virtual table' else type end, name from sqlite_master "
            "where type in ('view', 'trigger') or (type='table' and sql like 'create virtual %') limit 1");
        if (!q.AtEnd()) {
            *kind = q.StringAt(0, "");
            *name = q.StringAt(1, "");
            return true;
        }
    }
    // Only a table whose text holds "as" can declare a computed column.
    CppSQLite3Query q = RunQuery(
        "select m.name from sqlite_master m join pragma_table_xinfo(m.name) x "
        "where m.type='table' and m.sql like '%as%' and x.hidden in (2, 3) limit 1");
    if (q.AtEnd()) return false;
    *kind = "generated column";
    *name = q.StringAt(0, "");
    return true;
}

void CppSQLite3DB::CloseFile() {
    if (!db) return;
    // sqlite3_close fails while statements are unfinalized; db then stays set and the connection
    // open.
    if (sqlite3_close(db) != SQLITE_OK)
        throw CppSQLite3Exception(CppSQLite3Exception::kLayerError, "Unable to close database");
    db = nullptr;
}

void CppSQLite3DB::RequireOpen() {
    if (!db) throw CppSQLite3Exception(CppSQLite3Exception::kLayerError, "Database not open");
}

bool CppSQLite3DB::HasTable(const char* name) {
    std::string sql = "select count(*) from sqlite_master where type='table' and name=" +
                      sqltext::literal(name ? name : "");
    return RunScalar(sql.c_str(), 0) > 0;
}

int CppSQLite3DB::ExecuteStatement(const char* sql) {
    RequireOpen();
    char* err = nullptr;
    int rc = sqlite3_exec(db, sql, nullptr, nullptr, &err);
    // sqlite3_exec allocates the message, so the exception frees it after copying.
    if (rc != SQLITE_OK) throw CppSQLite3Exception(rc, err, true);
    return sqlite3_changes(db);
}

sqlite3_stmt* CppSQLite3DB::Prepare(const char* sql) {
    RequireOpen();
    sqlite3_stmt* stmt = nullptr;
    // Length -1 reads to the terminator; only the first statement is compiled and any text after
    // it is ignored.
    int rc = sqlite3_prepare_v2(db, sql, -1, &stmt, nullptr);
    if (rc != SQLITE_OK) throw CppSQLite3Exception(rc, sqlite3_errmsg(db));
    return stmt;
}

CppSQLite3Query CppSQLite3DB::RunQuery(const char* sql) {
    RequireOpen();
    sqlite3_stmt* stmt = Prepare(sql);
    // That cursor has no statement, so AtEnd and the other accessors throw; RunScalar therefore
    // throws for blank text.
    if (!stmt) {
        // Blank text or only a comment: nothing to run.
        return CppSQLite3Query();
    }
    int rc = sqlite3_step(stmt);
    if (rc == SQLITE_DONE) return CppSQLite3Query(db, stmt, true, true);
    if (rc == SQLITE_ROW) return CppSQLite3Query(db, stmt, false, true);
    int frc = sqlite3_finalize(stmt);
    throw CppSQLite3Exception(frc, sqlite3_errmsg(db));
}

// Reads only column 0 of the first row: a count of 3 returns 3, NULL returns nullValue, no row
// throws.
int CppSQLite3DB::RunScalar(const char* sql, int nullValue) {
    CppSQLite3Query q = RunQuery(sql);
    if (q.AtEnd() || q.ColumnCount() < 1)
        throw CppSQLite3Exception(CppSQLite3Exception::kLayerError, "Invalid scalar query");
    int value = q.IntAt(0, nullValue);
    // Released explicitly so a finalize error reaches the caller instead of being swallowed by the
    // destructor.
    q.Release();
    return value;
}

void CppSQLite3DB::SetBusyWait(int ms) {
    busyTimeoutMs = ms;
    if (db) sqlite3_busy_timeout(db, ms);
}

// ---------------------------------------------------------------------------------------
namespace sqltext {
// Each quote in text is written twice and the whole wrapped in quote: it's becomes 'it''s'.
static std::string doubled(const std::string& text, char quote) {
    std::string out;
    out.reserve(text.size() + 2);
    out += quote;
    for (char c : text) {
        out += c;
        if (c == quote) out += quote;
    }
    out += quote;
    return out;
}
std::string literal(const std::string& text) { return doubled(text, '\''); }
std::string ident(const std::string& name) { return doubled(name, '`'); }
}  // namespace sqltext
