// Import of the older line-based "*.wel" documents into a working file: one
// learner table per learner group, written as soon as the group is read.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <sstream>

#include "document/DocumentInternal.h"
#include "platform/core/Progress.h"
#include "storage/FileSys.h"
#include "storage/TextCodec.h"

namespace {

const char* const kImportTag = "bFunImportDataFromFile";
const char* const kLearnerRowId = "DANE UCZNIA";

bool contains(const std::string& line, const char* marker) { return line.find(marker) != std::string::npos; }

// One line without its LF; a CR directly before the LF is not part of it, so
// files written with CR LF read like their LF twins.
bool readLine(std::istream& in, std::string& line) {
    if (!std::getline(in, line)) return false;
    if (!in.eof() && !line.empty() && line.back() == '\r') line.pop_back();
    return true;
}

// Name of a field line, tag of a section line: between the first "<" and the
// first ">" after it; before the first ">" when there is no "<"; else the line.
std::string tagOf(const std::string& line) {
    std::string::size_type lt = line.find('<');
    if (lt != std::string::npos) {
        std::string::size_type gt = line.find('>', lt + 1);
        return line.substr(lt + 1, gt == std::string::npos ? std::string::npos : gt - lt - 1);
    }
    std::string::size_type gt = line.find('>');
    return gt == std::string::npos ? line : line.substr(0, gt);
}

// A line holding ">" is a field: the value is everything after the first ">".
bool fieldLine(const std::string& line, std::string* name, std::string* value) {
    std::string::size_type gt = line.find('>');
    if (gt == std::string::npos) return false;
    *value = line.substr(gt + 1);
    *name = tagOf(line);
    return true;
}

void startProgress(const std::string& label, int count) {
    platform::Progress* progress = platform::importProgress();
    if (!progress) return;
    progress->setLabel(label);
    progress->setPosition(0);
    progress->setRange(0, count);
}

void stepProgress() {
    if (platform::Progress* progress = platform::importProgress()) progress->step();
}

// The whole file, read before anything else is touched. False with errno set.
bool readWhole(const std::string& path, std::string* data) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n == 0) break;
        if (n < 0) {
            if (errno == EINTR) continue;
            int code = errno;
            ::close(fd);
            errno = code;
            return false;
        }
        data->append(buf, size_t(n));
    }
    ::close(fd);
    return true;
}

// The import's connection on its target while the learners are written.
// The target is a staging file that replaces the working file only once it
// is complete, so nothing in it has to survive a crash before then: it is
// written in one transaction without synchronous writes, the rollback
// journal in memory, and flushed once when the import is done. The file is
// made by the first writer, as when each writer opened it.
class ImportConnection {
public:
    ImportConnection(classFunction& f, const std::string& target) : f_(f) {
        f_.pImportConnection = &db_;
        f_.strImportTarget = target;
    }
    ~ImportConnection() { close(); }
    // Ends the transaction, keeping every learner written; false with errno-free
    // SQLite failure code in *code.
    bool close(int* code = nullptr) {
        f_.pImportConnection = nullptr;
        f_.strImportTarget.clear();
        if (!db_.IsOpen()) return true;
        try {
            if (!sqlite3_get_autocommit(db_.Handle())) db_.ExecuteStatement("commit transaction;");
            db_.CloseFile();
            return true;
        } catch (CppSQLite3Exception& e) {
            if (code) *code = e.Code();
            docstore::abandon(db_);
            return false;
        }
    }

private:
    classFunction& f_;
    CppSQLite3DB db_;
};

// The writers' connection: the running import's on its target, otherwise one
// opened for the call.
CppSQLite3DB& writerConnection(classFunction& f, CppSQLite3DB& own, const std::string& target) {
    if (!f.pImportConnection || f.strImportTarget != target) {
        own.OpenFile(target);
        return own;
    }
    CppSQLite3DB& db = *f.pImportConnection;
    if (!db.IsOpen()) {
        db.OpenFile(target);
        db.ExecuteStatement("PRAGMA synchronous=OFF;");
        db.RunQuery("PRAGMA journal_mode=MEMORY;");
        db.ExecuteStatement("begin transaction;");
    }
    return db;
}

// A writer's own transaction, or a savepoint inside the import's transaction.
void beginWriter(CppSQLite3DB& db, const CppSQLite3DB& own) {
    db.ExecuteStatement(&db == &own ? "begin transaction;" : "savepoint learner;");
}

void commitWriter(CppSQLite3DB& db, const CppSQLite3DB& own) {
    db.ExecuteStatement(&db == &own ? "commit transaction;" : "release learner;");
    if (&db == &own) db.CloseFile();
}

void abandonWriter(CppSQLite3DB& db, const CppSQLite3DB& own) {
    if (&db == &own) {
        docstore::abandon(db);
        return;
    }
    try {
        db.ExecuteStatement("rollback to learner;");
        db.ExecuteStatement("release learner;");
    } catch (...) {
    }
}

bool flushFile(const std::string& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;  // nothing was written
    bool ok = ::fsync(fd) == 0;
    int code = errno;
    ::close(fd);
    errno = code;
    return ok;
}

// Takes the list over: it is empty whenever a writer returns.
struct ListRelease {
    RecordList<structDataRow>* list;
    ~ListRelease() { vFunClearList(list); }
};

}  // namespace

bool classFunction::bFunImportDataFromFile(std::string target, std::string source) {
    if (!filesys::fileExists(source)) {
        docstore::setError(*this, textcodec::ansi("Plik źródłowy nie istnieje: \n") + textcodec::pathText(source),
                           kImportTag, "");
        return false;
    }
    // The source is read whole first: a source that cannot be read leaves the
    // working file as it was.
    std::string content;
    if (target.empty() || !readWhole(source, &content)) {
        docstore::setError(*this, textcodec::ansi("Błąd otwarcia pliku: \n") + textcodec::pathText(source),
                           kImportTag, "");
        return false;
    }
    if (filesys::fileExists(target) && ::unlink(target.c_str()) != 0) {
        docstore::setError(*this, textcodec::ansi("Błąd kasowania pliku: \n") + textcodec::pathText(target),
                           kImportTag, "");
        return false;
    }
    std::istringstream in(std::move(content));
    ImportConnection connection(*this, target);
    std::string line;
    while (readLine(in, line)) {
        if (contains(line, "<DANE WELMINEN DLA:") && !bFunImportStudentBlock(in, target)) return false;
    }
    int sqliteCode = 0;
    if (!connection.close(&sqliteCode)) {
        docstore::setError(*this, std::string("SQLite exception: \n") + CppSQLite3Exception::CodeName(sqliteCode),
                           kImportTag, "");
        return false;
    }
    if (!flushFile(target)) {
        int code = errno;
        std::ostringstream msg;
        msg << textcodec::ansi("Błąd zapisu pliku: \n") << textcodec::pathText(target)
            << textcodec::ansi("\nKod błędu: ") << code;
        docstore::setError(*this, msg.str(), kImportTag, "");
        return false;
    }
    return true;
}

bool classFunction::bFunImportStudentBlock(std::istream& in, std::string target) {
    RecordList<structDataRow> rows;
    std::string table;
    std::string line;
    bool inBlock = false;
    while (readLine(in, line)) {
        if (contains(line, "<DANE UCZNIA>")) {
            inBlock = true;
            break;
        }
        if (contains(line, "</DANE UCZNIA>")) break;
    }
    while (inBlock && readLine(in, line)) {
        if (contains(line, "</DANE UCZNIA>")) break;
        auto row = std::make_unique<structDataRow>();
        if (!fieldLine(line, &row->comp_name, &row->value)) continue;
        if (contains(row->comp_name, "PESEL_DATA_EDIT")) table = "PESEL" + row->value;
        rows.push_back(std::move(row));
    }
    if (!bFunWriteStudentDataToDB(table, &rows, target)) return false;
    return bFunImportCertSections(in, table, target);
}

bool classFunction::bFunImportCertSections(std::istream& in, std::string table, std::string target) {
    RecordList<structDataRow> rows;
    std::string previousMemo;
    int counter = 0;
    std::string line;
    while (readLine(in, line) && !contains(line, "</KONIEC DANYCH WELMINEN>")) {
        // Every other line here opens a section; its own line is not searched
        // for the closing marker.
        std::string tag = tagOf(line);
        std::string closing = "</" + tag + ">";
        while (readLine(in, line) && !contains(line, closing.c_str())) {
            auto row = std::make_unique<structDataRow>();
            if (!fieldLine(line, &row->comp_name, &row->value)) continue;
            row->id = tag;
            if (contains(row->comp_name, "_DATA_MEMO")) {
                // The lines of one memo are numbered 01, 02, ... while the name repeats.
                counter = row->comp_name == previousMemo ? counter + 1 : 1;
                previousMemo = row->comp_name;
                char number[16];
                std::snprintf(number, sizeof number, "%02d", counter);
                row->comp_name += number;
            }
            rows.push_back(std::move(row));
        }
    }
    return bFunSqlImportWriteCertDataToDB(table, &rows, target);
}

bool classFunction::bFunWriteStudentDataToDB(std::string table, RecordList<structDataRow>* rows, std::string target) {
    const char* tag = "bFunWriteStudentDataToDB()";
    ListRelease release{rows};
    CppSQLite3DB own;
    CppSQLite3DB* used = &own;
    try {
        CppSQLite3DB& db = writerConnection(*this, own, target);
        used = &db;
        // Created on its own, before the rows: a second learner of the same
        // name fails here.
        db.ExecuteStatement(docstore::createRowTable(table));
        const std::size_t count = rows ? rows->size() : 0;
        startProgress(textcodec::ansi("importuje dane ucznia..."), int(count));
        beginWriter(db, own);
        bool added = true;
        {
            docstore::RowInserter inserter(db, table);
            for (std::size_t i = 0; i < count;) {
                const structDataRow& first = *(*rows)[i];
                std::string value = first.value;
                std::size_t next = i + 1;
                const bool memo = contains(first.comp_name, "_DATA_MEMO");
                if (memo) {
                    // The lines of a memo come as records of one name: one row, LF-joined.
                    for (; next < count && (*rows)[next]->comp_name == first.comp_name; ++next)
                        value += "\n" + (*rows)[next]->value;
                }
                if (inserter.insert(kLearnerRowId, first.comp_name, value) == 0) {
                    std::string text = textcodec::ansi("Błąd wpisu do bazy: \n");
                    docstore::report(*this, text + docstore::insertRow(table, kLearnerRowId, first.comp_name, value),
                                     text + "insert into " + sqltext::ident(docstore::logTableName(table)),
                                     memo ? "bFunWriteStudentDataToDB" : tag);
                    added = false;  // the rows before it stay
                    break;
                }
                stepProgress();
                i = next;
            }
        }
        commitWriter(db, own);
        return added;
    } catch (CppSQLite3Exception& e) {
        abandonWriter(*used, own);
        // SQLite's text may quote a learner value: shown, not logged.
        std::string text = "SQLite exception: \n";
        docstore::report(*this, text + e.Message(), text + CppSQLite3Exception::CodeName(e.Code()), tag);
        return false;
    }
}

bool classFunction::bFunSqlImportWriteCertDataToDB(std::string table, RecordList<structDataRow>* rows,
                                                   std::string target) {
    ListRelease release{rows};
    const std::size_t count = rows ? rows->size() : 0;
    startProgress(textcodec::ansi("importuje świadectwa dla ") + table, int(count));
    CppSQLite3DB own;
    CppSQLite3DB* used = &own;
    try {
        CppSQLite3DB& db = writerConnection(*this, own, target);
        used = &db;
        beginWriter(db, own);
        {
            docstore::RowInserter inserter(db, table);
            for (std::size_t i = 0; i < count; ++i) {
                const structDataRow& row = *(*rows)[i];
                inserter.insert(row.id, row.comp_name, row.value);
                stepProgress();
            }
        }
        commitWriter(db, own);
        return true;
    } catch (CppSQLite3Exception& e) {
        abandonWriter(*used, own);
        docstore::setError(*this, std::string("SQLite exception: \n") + CppSQLite3Exception::CodeName(e.Code()),
                           "bFunSqlImportWriteCertDataToDB()", table);
        return false;
    }
}
