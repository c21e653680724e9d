#include "storage/FileSys.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace filesys {

bool fileExists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

int openRegularFile(const std::string& path) {
    if (path.empty()) {
        errno = ENOENT;
        return -1;
    }
    // O_NONBLOCK: opening a FIFO for reading would otherwise wait for a writer.
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return -1;
    struct stat st;
    int err = 0;
    if (::fstat(fd, &st) != 0)
        err = errno;
    else if (S_ISDIR(st.st_mode))
        err = EISDIR;
    else if (!S_ISREG(st.st_mode))
        err = EINVAL;
    else if (::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK) != 0)
        err = errno;
    if (err) {
        ::close(fd);
        errno = err;
        return -1;
    }
    return fd;
}

bool isRegularFile(const std::string& path) {
    int fd = openRegularFile(path);
    if (fd < 0) return false;
    ::close(fd);
    return true;
}

bool dirExists(const std::string& path) {
    struct stat st;
    return !path.empty() && ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string folderFaultWords(int code) {
    switch (code) {
    case ELOOP: return "w tym miejscu jest dowiązanie symboliczne, a nie katalog";
    case EEXIST: return "w tym miejscu jest plik, który nie jest katalogiem";
    default: {
        char buf[256];
        return ::strerror_r(code, buf, sizeof buf);
    }
    }
}

std::string removalFaultWords(int code, const std::string& path) {
    const std::string dir = dirName(path).empty() ? "." : dirName(path);
    if ((code == EACCES || code == EPERM) && ::access(dir.c_str(), W_OK | X_OK) != 0)
        return "program nie ma uprawnień do zapisu w katalogu, w którym leży plik";
    if (code == EPERM) {
        int flags = 0;
        const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOFOLLOW);
        const bool read = fd >= 0 && ::ioctl(fd, FS_IOC_GETFLAGS, &flags) == 0;
        if (fd >= 0) ::close(fd);
        if (read && (flags & FS_IMMUTABLE_FL)) return "plik ma atrybut niezmienności (i), więc nie można go usunąć";
        if (read && (flags & FS_APPEND_FL))
            return "plik ma atrybut tylko do dopisywania (a), więc nie można go usunąć";
        struct stat d, f;
        if (::stat(dir.c_str(), &d) == 0 && (d.st_mode & S_ISVTX) && ::lstat(path.c_str(), &f) == 0 &&
            f.st_uid != ::geteuid() && d.st_uid != ::geteuid())
            return "plik należy do innego użytkownika, a katalog pozwala usuwać tylko własne pliki";
    }
    switch (code) {
    case EROFS: return "system plików jest dostępny tylko do odczytu";
    case EBUSY: return "plik jest używany przez system";
    default: {
        char buf[256];
        return ::strerror_r(code, buf, sizeof buf);
    }
    }
}

std::string dirName(const std::string& path) {
    auto pos = path.find_last_of('/');
    if (pos == std::string::npos) return "";
    if (pos == 0) return "/";
    return path.substr(0, pos);
}

void syncDir(const std::string& dir) {
    int fd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        ::fsync(fd);
        ::close(fd);
    }
}

const char* const kSqliteSideFiles[3] = {"-journal", "-wal", "-shm"};

bool removeSideFiles(const std::string& dbPath) {
    if (dbPath.empty()) return true;
    int err = 0;
    for (const char* side : kSqliteSideFiles)
        if (::unlink((dbPath + side).c_str()) != 0 && errno != ENOENT) err = errno;
    errno = err;
    return err == 0;
}

bool removeWithSideFiles(const std::string& dbPath) {
    if (dbPath.empty()) return true;
    // The file before its journal: a journal without its file is never played back.
    if (::unlink(dbPath.c_str()) != 0 && errno != ENOENT) return false;
    return removeSideFiles(dbPath);
}

bool isOwnRegularFile(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid();
}

void removeOwnWithSideFiles(const std::string& dbPath) {
    if (dbPath.empty()) return;
    struct stat st;
    if (::lstat(dbPath.c_str(), &st) == 0) {
        if (!isOwnRegularFile(dbPath)) return;
        // The file before its journal, as removeWithSideFiles does.
        ::unlink(dbPath.c_str());
    }
    for (const char* side : kSqliteSideFiles)
        if (isOwnRegularFile(dbPath + side)) ::unlink((dbPath + side).c_str());
}

namespace {

// A move onto another file system: a whole, flushed copy under the new name
// first (never replacing one), then the original goes. Should the original
// stay, so does nothing else: the copy is taken back.
bool moveByCopy(const std::string& from, const std::string& to) {
    if (!copyFileAtomic(from, to, true)) return false;
    if (::unlink(from.c_str()) != 0) {
        int err = errno;
        ::unlink(to.c_str());
        syncDir(dirName(to));
        errno = err;
        return false;
    }
    syncDir(dirName(from));
    return true;
}

}  // namespace

bool moveWithoutReplacing(const std::string& from, const std::string& to) {
    // A database file never moves away from its journal: left behind, the
    // journal would belong to nothing, and the file would move without it.
    for (const char* side : kSqliteSideFiles) {
        struct stat st;
        if (::lstat((from + side).c_str(), &st) == 0) {
            errno = EBUSY;
            return false;
        }
    }
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return true;
    if (errno == EXDEV) return moveByCopy(from, to);
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP) return false;
    // No such rename here: a second name, then the first one dropped.
    if (::link(from.c_str(), to.c_str()) != 0) return errno == EXDEV && moveByCopy(from, to);
    ::unlink(from.c_str());
    return true;
}

namespace {

std::string baseName(const std::string& path) {
    auto pos = path.find_last_of('/');
    return pos == std::string::npos ? path : path.substr(pos + 1);
}

// The name of a temporary copy of target, up to the six characters mkstemp
// fills in: ".<name>." and a marker no user or other tool puts there, so a
// clean-up never takes a file of theirs for one of ours.
std::string temporaryStem(const std::string& target) { return "." + baseName(target) + ".~wel~"; }

}  // namespace

void removeStaleTemporaries(const std::string& target) {
    std::string dir = dirName(target);
    std::string prefix = temporaryStem(target);
    DIR* d = ::opendir(dir.empty() ? "." : dir.c_str());
    if (!d) return;
    std::vector<std::string> stale;
    while (dirent* e = ::readdir(d)) {
        std::string name = e->d_name;
        if (name.compare(0, prefix.size(), prefix) != 0) continue;
        std::string rest = name.substr(prefix.size());
        // The six characters mkstemp fills in, then at most a side file's suffix.
        if (rest.size() < 6 || !std::all_of(rest.begin(), rest.begin() + 6,
                                            [](char c) { return std::isalnum((unsigned char)c); }))
            continue;
        std::string side = rest.substr(6);
        if (!side.empty() && std::none_of(std::begin(kSqliteSideFiles), std::end(kSqliteSideFiles),
                                          [&](const char* s) { return side == s; }))
            continue;
        std::string full = (dir.empty() ? std::string() : dir + "/") + name;
        if (isOwnRegularFile(full)) stale.push_back(full);
    }
    ::closedir(d);
    for (const std::string& f : stale) ::unlink(f.c_str());
}

namespace {

bool writeAll(int fd, const char* data, size_t size) {
    while (size > 0) {
        ssize_t n = ::write(fd, data, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data += n;
        size -= size_t(n);
    }
    return true;
}

// Reads up to size bytes, fewer only at the file's end; -1 on an error.
ssize_t readFull(int fd, char* data, size_t size) {
    size_t done = 0;
    while (done < size) {
        ssize_t n = ::read(fd, data + done, size - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        done += size_t(n);
    }
    return ssize_t(done);
}

// Gives the temporary file the target's name unless that name exists.
// link() never replaces a name; where the file system has no hard links,
// renameat2(RENAME_NOREPLACE) does the same.
bool placeWithoutReplacing(const std::string& tmp, const std::string& target) {
    if (::link(tmp.c_str(), target.c_str()) == 0) return true;
    if (errno != EPERM && errno != EOPNOTSUPP && errno != ENOSYS) return false;
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, target.c_str(), RENAME_NOREPLACE) == 0) return true;
    return false;
}

// Makes a temporary file beside target, fills it with fill(fd), flushes it
// (unless told not to) and puts it in place. errno tells the failure.
template <typename Fill>
bool replaceThroughTemp(const std::string& target, bool failIfExists, Fill fill,
                        const std::function<bool(const std::string&)>& check = {}, bool flush = true) {
    std::string dir = dirName(target);
    std::string tmpl = (dir.empty() ? std::string() : dir + "/") + temporaryStem(target) + "XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');
    int fd = ::mkstemp(name.data());
    if (fd < 0) return false;
    std::string tmp(name.data());
    int err = 0;
    if (!fill(fd) || (flush && ::fsync(fd) != 0)) err = errno ? errno : EIO;
    if (::close(fd) != 0 && !err) err = errno;
    if (!err && check && !check(tmp)) err = ECANCELED;
    if (!err) {
        if (failIfExists) {
            if (!placeWithoutReplacing(tmp, target)) err = errno;
            ::unlink(tmp.c_str());
        } else if (::rename(tmp.c_str(), target.c_str()) != 0) {
            err = errno;
        }
    }
    if (err) {
        ::unlink(tmp.c_str());
        errno = err;
        return false;
    }
    if (flush) syncDir(dir);
    return true;
}

}  // namespace

bool writeFileAtomic(const std::string& path, const std::string& data) {
    if (path.empty()) {
        errno = ENOENT;
        return false;
    }
    return replaceThroughTemp(path, false, [&](int fd) { return writeAll(fd, data.data(), data.size()); });
}

bool sameContents(const std::string& a, const std::string& b) {
    int fa = openRegularFile(a);
    if (fa < 0) return false;
    int fb = openRegularFile(b);
    if (fb < 0) {
        ::close(fa);
        return false;
    }
    struct stat sa, sb;
    bool same = ::fstat(fa, &sa) == 0 && ::fstat(fb, &sb) == 0 && sa.st_size == sb.st_size;
    if (same) {
        std::vector<char> ba(1 << 16), bb(1 << 16);
        for (;;) {
            ssize_t na = readFull(fa, ba.data(), ba.size());
            ssize_t nb = readFull(fb, bb.data(), bb.size());
            if (na < 0 || na != nb || std::memcmp(ba.data(), bb.data(), size_t(na)) != 0) {
                same = false;
                break;
            }
            if (na == 0) break;
        }
    }
    ::close(fa);
    ::close(fb);
    return same;
}

bool copyContents(int in, int out) {
    // A kernel-side copy first (no trip through user space, extents shared
    // where the file system can); plain reads and writes where it is not
    // offered, from where it stopped.
    for (;;) {
        ssize_t n = ::copy_file_range(in, nullptr, out, nullptr, 1 << 30, 0);
        if (n > 0) continue;
        if (n == 0) return true;
        if (errno == EINTR) continue;
        if (errno != ENOSYS && errno != EXDEV && errno != EINVAL && errno != EOPNOTSUPP && errno != EPERM)
            return false;
        break;
    }
    std::vector<char> buf(1 << 16);
    for (;;) {
        ssize_t n = ::read(in, buf.data(), buf.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (n == 0) return true;
        if (!writeAll(out, buf.data(), size_t(n))) return false;
    }
}

bool copyFileAtomic(const std::string& source, const std::string& target, bool failIfExists,
                    const std::function<bool(const std::string&)>& check, bool flush) {
    if (source.empty() || target.empty()) {
        errno = ENOENT;
        return false;
    }
    int in = openRegularFile(source);
    if (in < 0) return false;
    struct stat tst;
    if (failIfExists && ::lstat(target.c_str(), &tst) == 0) {
        ::close(in);
        errno = EEXIST;
        return false;
    }
    bool ok = replaceThroughTemp(target, failIfExists, [&](int fd) { return copyContents(in, fd); }, check, flush);
    int err = errno;
    ::close(in);
    errno = err;
    return ok;
}

}  // namespace filesys
