// Periodic copies of the working file into the data folder's "backup" folder.
// The copy is made under SQLite's shared lock into a temporary file beside
// the copies and renamed into place, so a copy never holds half a
// transaction and never shows up half written.
#include <cerrno>
#include <chrono>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <thread>
#include <vector>

#include "storage/FileSys.h"
#include "storage/TextCodec.h"
#include "storage/classFunction.h"

namespace {

const char* const kTag = "bFunBackupCopyFile()";
const size_t kKeep = 10;

std::string copyName(const std::tm& t) {
    char name[64];
    std::snprintf(name, sizeof name, "%d-%02d-%02d_%02d%02d%02d%s", t.tm_year + 1900, t.tm_mon + 1, t.tm_mday,
                  t.tm_hour, t.tm_min, t.tm_sec, ".sqwel");
    return name;
}

int dosTime(std::time_t when) {
    std::tm t{};
    localtime_r(&when, &t);
    unsigned date = unsigned((t.tm_year - 80) << 9 | (t.tm_mon + 1) << 5 | t.tm_mday);
    unsigned time = unsigned(t.tm_hour << 11 | t.tm_min << 5 | t.tm_sec / 2);
    return int(date << 16 | time);
}

struct Db {
    sqlite3* h = nullptr;
    ~Db() {
        if (h) sqlite3_close_v2(h);
    }
};

// The failure of one copy: the SQLite result and the system's error code.
struct CopyError {
    int sqlite = SQLITE_OK;
    int sys = 0;
};

// source -> tmp through SQLite's online backup, page by page: for a file in
// WAL mode, whose last transactions may still be in its "-wal".
bool onlineBackupInto(const std::string& source, const std::string& tmp, CopyError& err) {
    Db src, dst;
    auto fail = [&](sqlite3* db, int rc) {
        err.sqlite = rc;
        err.sys = db ? sqlite3_system_errno(db) : 0;
        if (!err.sys) err.sys = errno ? errno : EIO;
        return false;
    };
    // Never created here: the working file may vanish between test and open.
    int rc = sqlite3_open_v2(source.c_str(), &src.h, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) return fail(src.h, rc);
    rc = sqlite3_open_v2(tmp.c_str(), &dst.h, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) return fail(dst.h, rc);
    // The temporary file gets its name only once it is whole and flushed
    // below, so it needs neither a journal nor SQLite's own flushes.
    rc = sqlite3_exec(dst.h, "pragma journal_mode=off; pragma synchronous=off", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(dst.h, rc);
    sqlite3_busy_timeout(src.h, 5000);
    sqlite3_backup* b = sqlite3_backup_init(dst.h, "main", src.h, "main");
    if (!b) return fail(dst.h, sqlite3_errcode(dst.h));
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        rc = sqlite3_backup_step(b, -1);
        if (rc == SQLITE_DONE) break;
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        sqlite3_backup_finish(b);
        return fail(src.h, rc);
    }
    rc = sqlite3_backup_finish(b);
    if (rc != SQLITE_OK) return fail(dst.h, rc);
    rc = sqlite3_close(dst.h);
    dst.h = nullptr;
    if (rc != SQLITE_OK) return fail(nullptr, rc);
    // Flushed whole before its name is given to it.
    int fd = ::open(tmp.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0 || ::fsync(fd) != 0) {
        int e = errno;
        if (fd >= 0) ::close(fd);
        errno = e;
        return fail(nullptr, SQLITE_IOERR);
    }
    ::close(fd);
    return true;
}

// A descriptor closed on every path.
struct Fd {
    int fd = -1;
    ~Fd() {
        if (fd >= 0) ::close(fd);
    }
};

// source -> tmp as a kernel-side copy of the whole file, made inside a read
// transaction of SQLite on it: the shared lock keeps every writer from the
// file while it is copied (a writer's open transaction is not in the file
// yet), and taking it rolls back a journal left by a crash first, so the copy
// is the last committed state and never half a transaction. A file in WAL
// mode is copied through SQLite instead.
bool backupInto(const std::string& source, const std::string& tmp, CopyError& err) {
    auto failSys = [&](int code) {
        err.sys = code ? code : EIO;
        return false;
    };
    // Opened before SQLite's connection and closed after it: closing a
    // descriptor of the file drops every lock this process holds on it.
    Fd in;
    in.fd = filesys::openRegularFile(source);
    if (in.fd < 0) return failSys(errno);
    Db src;
    auto fail = [&](int rc) {
        err.sqlite = rc;
        err.sys = src.h ? sqlite3_system_errno(src.h) : 0;
        if (!err.sys) err.sys = errno ? errno : EIO;
        return false;
    };
    // Never created here: the working file may vanish between test and open.
    int rc = sqlite3_open_v2(source.c_str(), &src.h, SQLITE_OPEN_READWRITE, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    sqlite3_busy_timeout(src.h, 5000);
    rc = sqlite3_exec(src.h, "begin", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK) return fail(rc);
    // Reads the header cookie only: the shared lock without the file's schema.
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    for (;;) {
        rc = sqlite3_exec(src.h, "pragma schema_version", nullptr, nullptr, nullptr);
        if (rc == SQLITE_OK) break;
        if ((rc == SQLITE_BUSY || rc == SQLITE_LOCKED) && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            continue;
        }
        return fail(rc);
    }
    unsigned char header[20] = {};
    ssize_t got = ::pread(in.fd, header, sizeof header, 0);
    if (got < 0) return failSys(errno);
    if (got == ssize_t(sizeof header) && (header[18] == 2 || header[19] == 2)) {
        sqlite3_close_v2(src.h);
        src.h = nullptr;
        return onlineBackupInto(source, tmp, err);
    }
    Fd out;
    out.fd = ::open(tmp.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC);
    // Flushed whole before its name is given to it.
    if (out.fd < 0 || !filesys::copyContents(in.fd, out.fd) || ::fsync(out.fd) != 0) return failSys(errno);
    int code = ::close(out.fd) == 0 ? 0 : errno;
    out.fd = -1;
    if (code) return failSys(code);
    sqlite3_exec(src.h, "commit", nullptr, nullptr, nullptr);
    rc = sqlite3_close(src.h);
    src.h = nullptr;
    if (rc != SQLITE_OK) return fail(rc);
    return true;
}

// A temporary copy of an earlier run that never finished (".<copy name>.XXXXXX",
// and its journal): half a copy of learners' data, removed.
bool isStaleTemporary(const std::string& name) {
    std::string base = name;
    const std::string journal = "-journal";
    if (base.size() > journal.size() && base.compare(base.size() - journal.size(), journal.size(), journal) == 0)
        base.resize(base.size() - journal.size());
    return base.size() == 1 + 23 + 7 && base[0] == '.' && base[24] == '.' &&
           classFunction::bFunIsBackupName(base.substr(1, 23));
}

}  // namespace

bool classFunction::bFunIsBackupName(const std::string& name) {
    static const char shape[] = "dddd-dd-dd_dddddd.sqwel";
    if (name.size() != sizeof shape - 1) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(name[i]);
        if (shape[i] == 'd' ? (c < '0' || c > '9') : c != static_cast<unsigned char>(shape[i])) return false;
    }
    return true;
}

std::string classFunction::strFunGetBackupDirPath() {
    std::string dir = strFunGetMainDirPath();
    return dir.empty() ? std::string() : dir + "/backup/";
}

int classFunction::iFunCompareBackupNames(const structBackupFile* item1, const structBackupFile* item2) {
    const std::string& a = item2->name;
    const std::string& b = item1->name;
    size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        unsigned char x = static_cast<unsigned char>(a[i]), y = static_cast<unsigned char>(b[i]);
        if (x != y) return x < y ? -1 : 1;
    }
    return a.size() == b.size() ? 0 : (a.size() < b.size() ? -1 : 1);
}

void classFunction::vFunSortAndPruneBackups(RecordList<structBackupFile>* list) {
    std::stable_sort(list->begin(), list->end(), [](const auto& x, const auto& y) {
        return iFunCompareBackupNames(x.get(), y.get()) < 0;
    });
    vFunDeleteOldBackups(list);
}

void classFunction::vFunDeleteOldBackups(RecordList<structBackupFile>* list) {
    std::string dir = strFunGetBackupDirPath();
    if (dir.empty()) return;
    for (size_t i = kKeep; i < list->size(); ++i) {
        const std::string& name = (*list)[i]->name;
        // Only a copy of this program's own naming, as a plain file, is ever
        // deleted; whatever else the user keeps there stays.
        if (!bFunIsBackupName(name)) continue;
        std::string path = dir + name;
        struct stat st;
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        ::unlink(path.c_str());
    }
}

bool classFunction::bFunBackupCopyFile() {
    std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::string name = copyName(local);

    // No document open: nothing to keep, and nothing to report.
    std::string source = strFunGetTmpFilePath();
    if (source.empty() || !filesys::fileExists(source)) return true;

    std::string folder = strFunGetMainDirPath() + "/backup";
    if (!bFunCreateDirWithAccess(folder)) {
        int code = errno;
        std::ostringstream msg;
        msg << textcodec::ansi("Błąd podczas próby tworzenia katalogu.\n") << textcodec::pathText(folder)
            << textcodec::ansi("\nKod błędu: ") << code << textcodec::ansi("\nOpis błędu: ")
            << textcodec::ansi(filesys::folderFaultWords(code).c_str());
        vFunSetError(msg.str(), kTag);
        return false;
    }

    std::string target = folder + "/" + name;
    std::string tmpl = folder + "/." + name + ".XXXXXX";
    std::vector<char> tmpName(tmpl.begin(), tmpl.end());
    tmpName.push_back('\0');
    CopyError err;
    bool ok = false;
    int fd = ::mkstemp(tmpName.data());
    std::string tmp = fd >= 0 ? std::string(tmpName.data()) : std::string();
    if (fd < 0) {
        err.sys = errno;
    } else {
        ::close(fd);
        ok = backupInto(source, tmp, err);
        if (ok && ::rename(tmp.c_str(), target.c_str()) != 0) {
            err.sys = errno;
            ok = false;
        }
        if (!ok) {
            for (const char* side : {"", "-journal"}) ::unlink((tmp + side).c_str());
        }
    }
    if (!ok) {
        std::ostringstream msg;
        msg << textcodec::ansi("Błąd podczas próby wykonania kopii zapasowej pliku roboczego.\n\nZ: ")
            << textcodec::pathText(source) << textcodec::ansi("\ndo: ") << textcodec::pathText(target)
            << textcodec::ansi("\n\nKod błędu: ") << err.sys;
        if (err.sqlite != SQLITE_OK) msg << " (" << CppSQLite3Exception::CodeName(err.sqlite & 0xff) << ")";
        vFunSetError(msg.str(), kTag);
        return false;
    }
    filesys::syncDir(folder);

    RecordList<structBackupFile> list;
    if (DIR* d = ::opendir(folder.c_str())) {
        while (dirent* e = ::readdir(d)) {
            std::string entry = e->d_name;
            struct stat st;
            if (::lstat((folder + "/" + entry).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
            if (isStaleTemporary(entry)) ::unlink((folder + "/" + entry).c_str());
            if (!bFunIsBackupName(entry)) continue;
            auto rec = std::make_unique<structBackupFile>();
            rec->iTime = dosTime(st.st_mtime);
            rec->name = entry;
            list.push_back(std::move(rec));
        }
        ::closedir(d);
    }
    if (list.size() > kKeep) vFunSortAndPruneBackups(&list);
    return true;
}
