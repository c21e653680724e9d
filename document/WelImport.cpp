// Import of the older line-based "*.wel" documents into a working file: one
// learner table per learner group, written as soon as the group is read.
#include <fcntl.h>
#include <sqlite3.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <streambuf>
#include <unordered_map>

#include "document/DocumentInternal.h"
#include "platform/core/Progress.h"
#include "storage/FileSys.h"
#include "storage/TextCodec.h"

namespace {

const char* const kImportTag = "bFunImportDataFromFile";
const char* const kLearnerRowId = "DANE UCZNIA";

bool contains(const std::string& line, const char* marker) { return line.find(marker) != std::string::npos; }

// The number of the line read last, kept with the stream the readers share.
long& lineNumber(std::istream& in) {
    static const int slot = std::ios_base::xalloc();
    return in.iword(slot);
}

// A line is kept up to the longest name and the longest value with the marks
// around the name; nothing past them could be stored.
constexpr std::size_t kLineBytes = 2 * std::size_t(CppSQLite3DB::kForeignValueLimit) + 2;

// One line without its LF, cut to kLineBytes while it is read: the rest of a
// longer line is passed over, never held. A CR directly before the LF is not
// part of it, so files written with CR LF read like their LF twins.
bool readLine(std::istream& in, std::string& line) {
    line.clear();
    bool read = false, ended = false;
    char chunk[1 << 14];
    for (;;) {
        in.getline(chunk, sizeof chunk);
        std::size_t got = std::size_t(in.gcount());
        read = read || got > 0;
        ended = !in.fail() && !in.eof();
        if (ended) --got;  // the LF
        else if (!in.eof()) in.clear();  // the chunk is full, the line goes on
        // One byte more than is kept: it may be the CR before the LF.
        line.append(chunk, std::min(got, kLineBytes + 1 - line.size()));
        if (ended || in.eof()) break;
    }
    if (!read) return false;
    ++lineNumber(in);
    if (ended && !line.empty() && line.back() == '\r') line.pop_back();
    if (line.size() > kLineBytes) line.resize(kLineBytes);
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

// Text read from the file ends at a NUL byte, as it always did in the
// program's fixed text fields; the rest of the line is not used. Nor is what
// lies past the longest value a document is read with: the learner could
// not be loaded again.
std::string cutAtNul(std::string text) {
    std::string::size_type nul = text.find('\0');
    if (nul != std::string::npos) text.resize(nul);
    if (text.size() > std::size_t(CppSQLite3DB::kForeignValueLimit)) text.resize(CppSQLite3DB::kForeignValueLimit);
    return text;
}

// The row's texts cut at their ends so that the whole row is stored within
// what a document is read and written with: a longer row is read but never
// written again. The value gives way first, then the name.
void fitRow(std::string* id, std::string* name, std::string* value) {
    std::size_t room = std::size_t(CppSQLite3DB::kForeignValueLimit - CppSQLite3DB::kRecordHeaderBytes);
    for (std::string* text : {id, name, value}) {
        if (text->size() > room) text->resize(room);
        room -= text->size();
    }
}

// The next line of a memo, after an LF; what passes the longest value is not kept.
void joinLine(std::string* memo, const std::string& line) {
    const std::size_t limit = std::size_t(CppSQLite3DB::kForeignValueLimit);
    if (memo->size() >= limit) return;
    memo->push_back('\n');
    memo->append(line, 0, limit - memo->size());
}

// Cuts a memo value at its end so that it takes at most room bytes once its
// window has stored it, and gives what it takes then: the window shows a lone
// CR or LF as a line break and stores every line break as CR LF (two bytes);
// a CR LF stays whole or goes whole.
std::size_t cutStored(std::string* value, std::size_t room) {
    std::size_t bytes = 0, i = 0;
    while (i < value->size()) {
        const bool pair = (*value)[i] == '\r' && i + 1 < value->size() && (*value)[i + 1] == '\n';
        const std::size_t cost = pair || (*value)[i] == '\r' || (*value)[i] == '\n' ? 2 : 1;
        if (bytes + cost > room) break;
        bytes += cost;
        i += pair ? 2 : 1;
    }
    value->resize(i);
    return bytes;
}

// The certificate windows show the numbered lines of one memo of a section
// as one text and store it under the memo's own name: the lines joined with
// CR LF, in one row. Each memo's lines are cut so that this row, too, is
// stored within what a document is read and written with. Memos are known
// by a hash of their section and name, so a file of any shape is followed
// in bounded memory; past kMemos different ones, single rows are still cut.
class MemoRoom {
public:
    // False when nothing of the line is left to keep.
    bool fit(const std::string& id, const std::string& memo, std::string* value) {
        const std::size_t room = std::size_t(CppSQLite3DB::kForeignValueLimit - CppSQLite3DB::kRecordHeaderBytes);
        const std::size_t key = std::hash<std::string>()(id + '\0' + memo);
        auto it = used_.find(key);
        std::size_t used = id.size() + memo.size();
        if (it != used_.end()) used = it->second + 2;  // the CR LF before this line
        else if (used_.size() < kMemos) it = used_.emplace(key, 0).first;
        else return true;
        if (used >= room) {
            it->second = room;
            return false;
        }
        it->second = used + cutStored(value, room - used);
        return true;
    }

private:
    static constexpr std::size_t kMemos = 1 << 16;
    std::unordered_map<std::size_t, std::size_t> used_;
};

// A line holding ">" is a field: the value is everything after the first ">".
bool fieldLine(const std::string& line, std::string* name, std::string* value) {
    std::string::size_type gt = line.find('>');
    if (gt == std::string::npos) return false;
    *value = cutAtNul(line.substr(gt + 1));
    *name = cutAtNul(tagOf(line));
    return true;
}

// Rows of one learner are handed to the writers in parts of about this many
// bytes, so a file of any shape is imported in bounded memory. A realistic
// learner is far below it and is written in one part.
constexpr std::size_t kPartBytes = 8u << 20;
// What a record costs beyond its texts (the record, its pointer, the heap).
constexpr std::size_t kRecordBytes = 160;

std::size_t rowBytes(const structDataRow& row) {
    return kRecordBytes + row.id.size() + row.comp_name.size() + row.value.size();
}

bool isMemo(const std::string& name) { return contains(name, "_DATA_MEMO"); }

// Joins each run of learner memo records of one name into one record, as the
// learner writer does.
void joinMemoRuns(RecordList<structDataRow>* rows) {
    RecordList<structDataRow> joined;
    for (auto& row : *rows) {
        if (!joined.empty() && isMemo(row->comp_name) && joined.back()->comp_name == row->comp_name)
            joinLine(&joined.back()->value, row->value);
        else
            joined.push_back(std::move(row));
    }
    rows->swap(joined);
}

// Reads an open file through a buffer: the file is streamed, never held whole.
class FileBuffer : public std::streambuf {
public:
    explicit FileBuffer(int fd) : fd_(fd) {}
    ~FileBuffer() override { ::close(fd_); }
    FileBuffer(const FileBuffer&) = delete;
    FileBuffer& operator=(const FileBuffer&) = delete;
    // errno of a failed read, 0 when every read went well.
    int error() const { return error_; }

protected:
    int_type underflow() override {
        if (gptr() < egptr()) return traits_type::to_int_type(*gptr());
        for (;;) {
            ssize_t n = ::read(fd_, buf_, sizeof buf_);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                if (n < 0) error_ = errno;
                return traits_type::eof();
            }
            setg(buf_, buf_, buf_ + n);
            return traits_type::to_int_type(*gptr());
        }
    }

private:
    int fd_;
    int error_ = 0;
    char buf_[1 << 16];
};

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

// The import's connection on its target while the learners are written.
// The target is a staging file that replaces the working file only once it
// is complete, so nothing in it has to survive a crash before then: it is
// written in one transaction without synchronous writes, the rollback
// journal in memory, and flushed once when the import is done. The file is
// made by the first writer, as when each writer opened it.
class ImportConnection {
public:
    ImportConnection(classFunction& f, const std::string& target, const std::string& source) : f_(f) {
        f_.pImportConnection = &db_;
        f_.strImportTarget = target;
        f_.strImportSource = source;
    }
    ~ImportConnection() { close(); }
    // Ends the transaction, keeping every learner written; false with errno-free
    // SQLite failure code in *code.
    bool close(int* code = nullptr) {
        f_.pImportConnection = nullptr;
        f_.strImportTarget.clear();
        f_.strImportSource.clear();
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

// True when the file holds a table that the name would name (SQLite
// compares table names without regard to the case of ASCII letters).
bool tableTaken(CppSQLite3DB& db, const std::string& table) {
    try {
        return db.IsOpen() && db.RunScalar(("select count(*) from sqlite_master where name=" + sqltext::literal(table) +
                                            " collate nocase").c_str(), 0) > 0;
    } catch (CppSQLite3Exception&) {
        return false;
    }
}

// A learner's value as the message quotes it: as read, kept short.
std::string quoted(std::string value) {
    const std::size_t kMax = 100;
    if (value.size() > kMax) value = value.substr(0, kMax) + "...";
    return value;
}

// "Import danych z pliku: <source> został przerwany", on three lines.
std::string importStopped(const std::string& source) {
    if (source.empty()) return textcodec::ansi("Import danych został przerwany");
    return textcodec::ansi("Import danych z pliku:\n") + textcodec::pathText(source) +
           textcodec::ansi("\nzostał przerwany");
}

// The message of a learner whose table name an earlier learner of the file
// took: which file, which learner, what is wrong; the store's text follows.
std::string takenTableMessage(const std::string& source, const std::string& table,
                              const RecordList<structDataRow>* rows, const std::string& storeText) {
    std::string surname, name;
    if (rows)
        for (const auto& row : *rows) {
            if (row->comp_name == "Nazwisko_DATA_EDIT") surname = row->value;
            if (row->comp_name == "Imie_DATA_EDIT") name = row->value;
        }
    std::string learner = surname.empty() && name.empty() ? textcodec::ansi("(bez nazwiska i imienia)")
                                                          : quoted(surname) + " " + quoted(name);
    // The table is "PESEL" and the number as read; empty without a PESEL field.
    const std::string prefix = "PESEL";
    std::string number = table.compare(0, prefix.size(), prefix) == 0 ? table.substr(prefix.size()) : std::string();
    std::string msg = importStopped(source) + textcodec::ansi(" na słuchaczu:\n") + learner + "\n\n";
    if (number.empty())
        msg += textcodec::ansi("Ten słuchacz nie ma w pliku numeru PESEL, tak samo jak jeden z wcześniejszych "
                               "słuchaczy. Dane słuchacza są zapisywane pod jego numerem PESEL, więc dwóch "
                               "słuchaczy bez numeru nie można zaimportować.");
    else
        msg += textcodec::ansi("Numer PESEL ") + quoted(number) +
               textcodec::ansi(" ma w tym pliku także jeden z wcześniejszych słuchaczy. Każdy słuchacz musi "
                               "mieć inny numer PESEL.");
    return msg + "\n\n" + storeText;
}

// Takes the list over: it is empty whenever a writer returns.
struct ListRelease {
    RecordList<structDataRow>* list;
    ~ListRelease() { vFunClearList(list); }
};

const char* const kGroupMarker = "<DANE WELMINEN DLA:";

// The group line just read: where it is and what it says of the learner,
// without the blank after the marker and the closing ">".
structImportGroup groupAt(std::istream& in, const std::string& line) {
    std::string rest = line.substr(line.find(kGroupMarker) + std::strlen(kGroupMarker));
    if (!rest.empty() && rest.back() == '>') rest.pop_back();
    if (!rest.empty() && rest.front() == ' ') rest.erase(0, 1);
    return {lineNumber(in), quoted(rest)};
}

// A line inside a learner group. One naming a learner group is read as a line
// of this learner and starts no group of its own: it is noted for the user.
bool readGroupLine(std::istream& in, std::string& line, classFunction& f) {
    if (!readLine(in, line)) return false;
    if (f.pImportHidden && contains(line, kGroupMarker)) f.pImportHidden->add({groupAt(in, line), f.importGroup});
    return true;
}

// Notes go to the caller's list during one import only.
struct HiddenNotes {
    classFunction& f;
    HiddenNotes(classFunction& owner, structHiddenGroups* hidden) : f(owner) {
        if (hidden) *hidden = structHiddenGroups();
        f.pImportHidden = hidden;
    }
    ~HiddenNotes() { f.pImportHidden = nullptr; }
};

}  // namespace

bool classFunction::bFunImportDataFromFile(std::string target, std::string source, structHiddenGroups* hidden) {
    HiddenNotes notes(*this, hidden);
    // Only a regular file is read: a FIFO or device would stop the program.
    int fd = filesys::openRegularFile(source);
    if (fd < 0 && errno == ENOENT) {
        docstore::setError(*this, textcodec::ansi("Plik źródłowy nie istnieje: \n") + textcodec::pathText(source),
                           kImportTag, "");
        return false;
    }
    // The first block is read before the working file is deleted: a source
    // that cannot be read leaves the working file as it was.
    std::unique_ptr<FileBuffer> buffer(fd < 0 ? nullptr : new FileBuffer(fd));
    if (target.empty() || !buffer || (buffer->sgetc() == FileBuffer::traits_type::eof() && buffer->error())) {
        docstore::setError(*this, textcodec::ansi("Błąd otwarcia pliku: \n") + textcodec::pathText(source),
                           kImportTag, "");
        return false;
    }
    if (filesys::fileExists(target) && ::unlink(target.c_str()) != 0) {
        docstore::setError(*this, textcodec::ansi("Błąd kasowania pliku: \n") + textcodec::pathText(target),
                           kImportTag, "");
        return false;
    }
    std::istream in(buffer.get());
    ImportConnection connection(*this, target, source);
    std::string line;
    while (readLine(in, line)) {
        if (!contains(line, kGroupMarker)) continue;
        importGroup = groupAt(in, line);
        if (!bFunImportStudentBlock(in, target)) return false;
    }
    if (buffer->error()) {
        docstore::setError(*this, textcodec::ansi("Błąd odczytu pliku: \n") + textcodec::pathText(source),
                           kImportTag, "");
        return false;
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
    std::size_t bytes = 0;
    // Set once a first part of a very large block is written: the table
    // exists, its name is fixed, and further rows go in as rows of it.
    bool tableWritten = false;
    std::string table;
    std::string line;
    bool inBlock = false;
    while (readGroupLine(in, line, *this)) {
        if (contains(line, "<DANE UCZNIA>")) {
            inBlock = true;
            break;
        }
        if (contains(line, "</DANE UCZNIA>")) break;
    }
    while (inBlock && readGroupLine(in, line, *this)) {
        if (contains(line, "</DANE UCZNIA>")) break;
        auto row = std::make_unique<structDataRow>();
        if (!fieldLine(line, &row->comp_name, &row->value)) continue;
        if (!tableWritten && contains(row->comp_name, "PESEL_DATA_EDIT")) table = "PESEL" + row->value;
        if (tableWritten && !rows.empty() && isMemo(row->comp_name) && rows.back()->comp_name == row->comp_name) {
            joinLine(&rows.back()->value, row->value);
            bytes += row->value.size() + 1;
            continue;
        }
        if (tableWritten) row->id = kLearnerRowId;
        bytes += rowBytes(*row);
        rows.push_back(std::move(row));
        if (bytes > kPartBytes && rows.size() > 1) {
            if (!tableWritten) joinMemoRuns(&rows);
            // The last record stays: the memo run it belongs to may go on.
            std::unique_ptr<structDataRow> last = std::move(rows.back());
            rows.pop_back();
            bool ok = tableWritten ? bFunSqlImportWriteCertDataToDB(table, &rows, target)
                                   : bFunWriteStudentDataToDB(table, &rows, target);
            if (!ok) return false;
            tableWritten = true;
            last->id = kLearnerRowId;
            bytes = rowBytes(*last);
            rows.push_back(std::move(last));
        }
    }
    bool ok = tableWritten ? bFunSqlImportWriteCertDataToDB(table, &rows, target)
                           : bFunWriteStudentDataToDB(table, &rows, target);
    if (!ok) return false;
    return bFunImportCertSections(in, table, target);
}

bool classFunction::bFunImportCertSections(std::istream& in, std::string table, std::string target) {
    RecordList<structDataRow> rows;
    std::size_t bytes = 0;
    std::string previousMemo;
    int counter = 0;
    MemoRoom memoRoom;
    std::string line;
    while (readGroupLine(in, line, *this) && !contains(line, "</KONIEC DANYCH WELMINEN>")) {
        // Every other line here opens a section; its own line is not searched
        // for the closing marker.
        std::string tag = cutAtNul(tagOf(line));
        std::string closing = "</" + tag + ">";
        while (readGroupLine(in, line, *this) && !contains(line, closing.c_str())) {
            auto row = std::make_unique<structDataRow>();
            if (!fieldLine(line, &row->comp_name, &row->value)) continue;
            row->id = tag;
            if (contains(row->comp_name, "_DATA_MEMO")) {
                // The lines of one memo are numbered 01, 02, ... while the name repeats.
                counter = row->comp_name == previousMemo ? counter + 1 : 1;
                previousMemo = row->comp_name;
                if (!memoRoom.fit(tag, row->comp_name, &row->value)) continue;
                char number[16];
                std::snprintf(number, sizeof number, "%02d", counter);
                row->comp_name += number;
            }
            bytes += rowBytes(*row);
            rows.push_back(std::move(row));
            // A very large certificate part is written in several parts.
            if (bytes > kPartBytes) {
                if (!bFunSqlImportWriteCertDataToDB(table, &rows, target)) return false;
                bytes = 0;
            }
        }
    }
    return bFunSqlImportWriteCertDataToDB(table, &rows, target);
}

bool classFunction::bFunWriteStudentDataToDB(std::string table, RecordList<structDataRow>* rows, std::string target) {
    const char* tag = "bFunWriteStudentDataToDB()";
    ListRelease release{rows};
    CppSQLite3DB own;
    CppSQLite3DB* used = &own;
    bool created = false;
    try {
        CppSQLite3DB& db = writerConnection(*this, own, target);
        used = &db;
        // Created on its own, before the rows: a second learner of the same
        // name fails here.
        db.ExecuteStatement(docstore::createRowTable(table));
        created = true;
        const std::size_t count = rows ? rows->size() : 0;
        startProgress(textcodec::ansi("importuje dane ucznia..."), int(count));
        beginWriter(db, own);
        bool added = true;
        {
            docstore::RowInserter inserter(db, table);
            for (std::size_t i = 0; i < count;) {
                const structDataRow& first = *(*rows)[i];
                std::string id = kLearnerRowId, name = first.comp_name, value = first.value;
                std::size_t next = i + 1;
                const bool memo = contains(first.comp_name, "_DATA_MEMO");
                if (memo) {
                    // The lines of a memo come as records of one name: one row, LF-joined.
                    for (; next < count && (*rows)[next]->comp_name == first.comp_name; ++next)
                        joinLine(&value, (*rows)[next]->value);
                }
                fitRow(&id, &name, &value);
                if (inserter.insert(id, name, value) == 0) {
                    std::string text = textcodec::ansi("Błąd wpisu do bazy: \n");
                    docstore::report(*this, text + docstore::insertRow(table, id, name, value),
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
        const bool taken = !created && tableTaken(*used, table);
        abandonWriter(*used, own);
        // SQLite's text may quote a learner value: shown, not logged.
        std::string text = "SQLite exception: \n";
        std::string shown = text + e.Message(), logged = text + CppSQLite3Exception::CodeName(e.Code());
        if (taken) {
            shown = takenTableMessage(strImportSource, table, rows, shown);
            // The log names no learner.
            logged = importStopped(strImportSource) +
                     textcodec::ansi(": dwóch słuchaczy o tym samym numerze PESEL lub bez numeru PESEL.\n") + logged;
        }
        docstore::report(*this, shown, logged, tag);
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
                structDataRow& row = *(*rows)[i];
                fitRow(&row.id, &row.comp_name, &row.value);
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
