// Thin C++ layer over the SQLite C interface: every failure becomes a thrown
// CppSQLite3Exception, a cursor owns its prepared statement, and every opened
// file waits up to 60 s on a busy lock.
#pragma once

#include <string>

struct sqlite3;
struct sqlite3_stmt;

class CppSQLite3Exception {
public:
    CppSQLite3Exception(int code, const char* text, bool freeText = false);
    CppSQLite3Exception(const CppSQLite3Exception& other);
    CppSQLite3Exception& operator=(const CppSQLite3Exception&) = delete;
    virtual ~CppSQLite3Exception();

    int Code() const { return code; }
    const char* Message() const { return message ? message : ""; }

    static const char* CodeName(int code);

    // The layer's own failures carry this code.
    static constexpr int kLayerError = 1000;

private:
    int code;
    char* message;
};

class CppSQLite3Query {
public:
    CppSQLite3Query();
    CppSQLite3Query(sqlite3* db, sqlite3_stmt* stmt, bool atEnd, bool owns);
    // Copying moves the statement: a statement is held by one cursor at a time.
    CppSQLite3Query(CppSQLite3Query& other);
    CppSQLite3Query(CppSQLite3Query&& other) noexcept;
    CppSQLite3Query& operator=(CppSQLite3Query& other);
    CppSQLite3Query& operator=(CppSQLite3Query&& other);
    virtual ~CppSQLite3Query();

    int ColumnCount();
    const char* ValueByName(const char* name);
    int IntAt(int index, int nullValue = 0);
    int IntByName(const char* name, int nullValue = 0);
    const char* StringAt(int index, const char* nullValue = "");
    const char* StringByName(const char* name, const char* nullValue = "");
    int ColumnIndex(const char* name);
    int ColumnType(int index);
    bool AtEnd();
    void Step();
    void Release();

private:
    void RequireStatement();
    void take(CppSQLite3Query& other);

    sqlite3* db;
    sqlite3_stmt* stmt;
    bool atEnd;
    int columnCount;
    bool ownsStatement;
};

class CppSQLite3DB {
public:
    CppSQLite3DB();
    CppSQLite3DB(const CppSQLite3DB&) = delete;
    CppSQLite3DB& operator=(const CppSQLite3DB&) = delete;
    virtual ~CppSQLite3DB();

    // Paths are the file system's own (UTF-8) bytes.
    void OpenFile(const char* path);
    void CloseFile();
    bool IsOpen() const { return db != nullptr; }
    bool HasTable(const char* name);
    int ExecuteStatement(const char* sql);
    CppSQLite3Query RunQuery(const char* sql);
    int RunScalar(const char* sql, int nullValue = 0);
    void SetBusyWait(int ms);

    // A file from outside the program (a document or calibration file the
    // user chose, or a copy of one) opened with limits: no value longer than
    // kForeignValueLimit bytes, no function of the file's own schema that
    // could do more than compute, no writing to the schema itself.
    void OpenForeignFile(const std::string& path);
    static constexpr int kForeignValueLimit = 1 << 20;
    // Nor is a row written there whose values and the record header SQLite
    // puts before them take more than kForeignValueLimit bytes; the header of
    // a row of three texts takes at most this many.
    static constexpr int kRecordHeaderBytes = 16;
    // The first schema object a file of plain tables never needs: kind is
    // "view", "trigger", "virtual table" or "generated column" (name is then
    // its table's). False when there is none.
    bool FindSchemaExtra(std::string* kind, std::string* name);

    // std::string conveniences; statement text of any length.
    void OpenFile(const std::string& path) { OpenFile(path.c_str()); }
    bool HasTable(const std::string& name) { return HasTable(name.c_str()); }
    int ExecuteStatement(const std::string& sql) { return ExecuteStatement(sql.c_str()); }
    CppSQLite3Query RunQuery(const std::string& sql) { return RunQuery(sql.c_str()); }
    int RunScalar(const std::string& sql, int nullValue = 0) { return RunScalar(sql.c_str(), nullValue); }

    sqlite3* Handle() const { return db; }

private:
    void RequireOpen();
    sqlite3_stmt* Prepare(const char* sql);

    sqlite3* db;
    int busyTimeoutMs;
};

// SQL text helpers shared by every store routine.
namespace sqltext {
// 'text' with every apostrophe doubled, as a complete single-quoted literal.
std::string literal(const std::string& text);
// `name` with every backquote doubled, as a complete quoted identifier.
std::string ident(const std::string& name);
}  // namespace sqltext
