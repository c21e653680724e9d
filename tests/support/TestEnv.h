// Test fixtures: a fresh data folder per test, shipped files copied into it,
// and small file helpers. Nothing outside the temporary folder is written.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/core/Dialogs.h"
#include "storage/classFunction.h"

namespace testenv {

// Makes a temporary folder and points XDG_DATA_HOME at it for the test's life;
// HOME and XDG_CONFIG_HOME too, so the user's documents folder lies inside it.
class TempDataHome {
public:
    TempDataHome();
    ~TempDataHome();
    const std::string& root() const { return root_; }
    // A path inside the temporary folder (not inside the data folder).
    std::string path(const std::string& name) const { return root_ + "/" + name; }

private:
    std::string root_;
    // The variables set here and what they held before (null: unset).
    std::vector<std::pair<const char*, std::unique_ptr<std::string>>> saved_;
};

// Base fixture: temporary data home, scripted dialogs, one classFunction.
class DataFolderTest : public ::testing::Test {
protected:
    TempDataHome home;
    platform::ScriptedDialogs dialogs;
    classFunction fn;

    std::string dataDir() { return fn.strFunGetMainDirPath(); }
    // Copies the shipped settings / calibration file from the build folder
    // into the data folder, as the start-up installation would.
    void installShippedSettings();
    void installShippedCalibration();
    // Rows of the log's error table as "tag|info".
    std::vector<std::string> logRows();
};

// Makes PATH hold only a folder of stub programs for the object's life.
class StubPrograms {
public:
    explicit StubPrograms(std::string dir);
    ~StubPrograms();
    // A program that writes its arguments, one a line, into argsFile and ends with code.
    void add(const std::string& name, const std::string& argsFile, int code);
    const std::string& dir() const { return dir_; }

private:
    std::string dir_;
    std::unique_ptr<std::string> oldPath_;
};

std::string stagedFile(const std::string& relative);
std::string readFile(const std::string& path);
void writeFile(const std::string& path, const std::string& data);
bool exists(const std::string& path);
// Which file a name stands for and when it was last written: inode and
// modification time in nanoseconds (the link itself, not followed; zeros when
// missing). Equal stamps: the file was neither replaced nor written.
struct FileStamp {
    unsigned long long inode = 0;
    long long mtimeNs = 0;
    bool operator==(const FileStamp& o) const { return inode == o.inode && mtimeNs == o.mtimeNs; }
};
FileStamp stampOf(const std::string& path);
// Moves a file's modification time an hour back, so that any later write shows
// in its stamp even within the clock's coarse steps.
void backdate(const std::string& path);
// Makes a FIFO at path and runs work on a thread of its own: true when work
// ends within a few seconds. Work that waits for a writer in open() is let go
// by opening the FIFO's other end, so such a fault fails the test, not hangs it.
bool endsAtOnceWithFifo(const std::string& path, const std::function<void()>& work);
// Windows-1250 text of a UTF-8 literal (test expectations are written in UTF-8).
std::string A(const char* utf8);

}  // namespace testenv
