/*
 * Test fixtures and helpers. TempDataHome points the data, home and config variables into a fresh
 * temporary folder and restores them on destruction, and StubPrograms does the same for PATH.
 * endsAtOnceWithFifo keeps a test that blocks on a FIFO from hanging. The rest read, write and
 * stamp files, copy shipped files into the data folder and read back the log's error rows.
 */
#include "support/TestEnv.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <future>
#include <thread>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "storage/FileSys.h"
#include "storage/TextCodec.h"

namespace testenv {

// mkdtemp replaces the XXXXXX in place, so it needs a writable, NUL-terminated copy of the
// template; it throws when no folder can be made.
TempDataHome::TempDataHome() {
    std::string tmpl = (std::filesystem::temp_directory_path() / "welt.XXXXXX").string();
    std::vector<char> buf(tmpl.begin(), tmpl.end());
    buf.push_back('\0');
    if (!::mkdtemp(buf.data())) throw std::runtime_error("mkdtemp failed");
    root_ = buf.data();
    // The old value is saved before it is overwritten. A null pointer records "was unset", so the
    // destructor unsets the variable instead of setting it to an empty string. Only the home
    // folder is created here.
    for (auto [name, folder] : {std::pair{"XDG_DATA_HOME", "/share"}, {"HOME", "/home"}, {"XDG_CONFIG_HOME", "/config"}}) {
        const char* old = std::getenv(name);
        saved_.emplace_back(name, old ? std::make_unique<std::string>(old) : nullptr);
        ::setenv(name, (root_ + folder).c_str(), 1);
    }
    ::mkdir((root_ + "/home").c_str(), 0700);
}

TempDataHome::~TempDataHome() {
    for (const auto& [name, old] : saved_) {
        if (old) ::setenv(name, old->c_str(), 1);
        else ::unsetenv(name);
    }
    // The error code takes every failure, so the destructor never throws, even when the folder is
    // already gone.
    std::error_code ec;
    // Read-only leftovers of a test must not stop the clean-up. A link is
    // left as it is: chmod would reach its target outside this folder.
    for (auto it = std::filesystem::recursive_directory_iterator(root_, ec);
         it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (!it->is_symlink(ec)) ::chmod(it->path().c_str(), 0700);
    std::filesystem::remove_all(root_, ec);
}

// mkfifo fails on an existing path, so the path must be fresh.
bool endsAtOnceWithFifo(const std::string& path, const std::function<void()>& work) {
    if (::mkfifo(path.c_str(), 0600) != 0) throw std::runtime_error("mkfifo failed");
    std::promise<void> done;
    std::future<void> ended = done.get_future();
    // The thread captures locals by reference, so it must be joined before this function returns.
    std::thread runner([&] {
        work();
        done.set_value();
    });
    // Only the first five-second wait decides the result; the loop below just releases the work.
    bool atOnce = ended.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
    while (ended.wait_for(std::chrono::milliseconds(50)) != std::future_status::ready) {
        // A non-blocking open for writing fails while no reader waits. Once work blocks in open()
        // for reading, this succeeds and frees it, and the close gives it end-of-file. The loop
        // repeats in case work opens the FIFO again.
        int fd = ::open(path.c_str(), O_WRONLY | O_NONBLOCK);
        if (fd >= 0) ::close(fd);
    }
    runner.join();
    return atOnce;
}

// PATH holds only this folder, so a program that is not stubbed cannot be found by name at all.
StubPrograms::StubPrograms(std::string dir) : dir_(std::move(dir)) {
    if (const char* old = std::getenv("PATH")) oldPath_ = std::make_unique<std::string>(old);
    ::mkdir(dir_.c_str(), 0700);
    ::setenv("PATH", dir_.c_str(), 1);
}

StubPrograms::~StubPrograms() {
    if (oldPath_) ::setenv("PATH", oldPath_->c_str(), 1);
    else ::unsetenv("PATH");
}

// For example, add("lpr", "/t/args", 3) makes a script that overwrites /t/args with each argument
// on its own line and exits with 3.
void StubPrograms::add(const std::string& name, const std::string& argsFile, int code) {
    std::string script = dir_ + "/" + name;
    writeFile(script, "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" + argsFile + "'\nexit " + std::to_string(code) + "\n");
    ::chmod(script.c_str(), 0700);
}

std::string stagedFile(const std::string& relative) { return std::string(WEL_STAGE_DIR) + "/" + relative; }

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

void writeFile(const std::string& path, const std::string& data) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << data;
}

// lstat is used, so a dangling link still counts as existing.
bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

FileStamp stampOf(const std::string& path) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return {};
    // For example, a modification time of 5 s and 7 ns gives 5000000007.
    return {(unsigned long long)st.st_ino, (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec};
}

// The access time is kept and a link is changed itself, not its target. A failed ASSERT only
// leaves this function, so the caller goes on.
void backdate(const std::string& path) {
    struct stat st;
    ASSERT_EQ(::lstat(path.c_str(), &st), 0) << path;
    timespec times[2] = {st.st_atim, st.st_mtim};
    times[1].tv_sec -= 3600;
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), times, AT_SYMLINK_NOFOLLOW), 0) << path;
}

std::string A(const char* utf8) { return textcodec::utf8ToCp1250(utf8); }

// The settings folder is made first; if it already exists, the failed mkdir does no harm.
static void installShipped(classFunction& fn, const std::string& relative) {
    std::string dir = fn.strFunGetMainDirPath();
    ASSERT_FALSE(dir.empty());
    ::mkdir((dir + "/ustawienia").c_str(), 0700);
    ASSERT_TRUE(filesys::copyFileAtomic(stagedFile(relative), dir + "/" + relative, false))
        << "missing shipped file " << relative;
}

void DataFolderTest::installShippedSettings() { installShipped(fn, "ustawienia/ustawienia.sqset"); }
void DataFolderTest::installShippedCalibration() { installShipped(fn, "ustawienia/wel_kalibracja.sqset"); }

// Returns no rows when the log file or its error table is missing; NULL columns read as empty
// text.
std::vector<std::string> DataFolderTest::logRows() {
    std::vector<std::string> rows;
    std::string path = fn.strFunGetMainDirPath() + "/logs.sqdb";
    if (!filesys::fileExists(path)) return rows;
    CppSQLite3DB db;
    db.OpenFile(path);
    if (!db.HasTable("error")) return rows;
    CppSQLite3Query q = db.RunQuery("select fun, info from `error`");
    while (!q.AtEnd()) {
        rows.push_back(std::string(q.StringAt(0, "")) + "|" + q.StringAt(1, ""));
        q.Step();
    }
    return rows;
}

}  // namespace testenv
