// Data folders that the group or others could write are repaired (0700) when
// they are the user's, refused when they are not: someone who can write a data
// folder could swap what the program reads or starts.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "support/TestEnv.h"

namespace {

int modeOf(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0 ? int(st.st_mode & 0777) : -1;
}

class DataFolderModes : public testenv::DataFolderTest {};

TEST_F(DataFolderModes, BothLevelsOfTheDataFolderAreRepaired) {
    std::string data = dataDir();
    std::string top = data.substr(0, data.find_last_of('/'));
    ASSERT_EQ(::chmod(top.c_str(), 0777), 0);
    ASSERT_EQ(::chmod(data.c_str(), 0757), 0);
    EXPECT_EQ(dataDir(), data);
    EXPECT_EQ(modeOf(top), 0700);
    EXPECT_EQ(modeOf(data), 0700);
    EXPECT_TRUE(logRows().empty());
}

TEST_F(DataFolderModes, SubFoldersAreRepairedWhateverBitsOthersHad) {
    std::string data = dataDir();
    for (int mode : {0777, 0770, 0707, 0755, 0750, 0701}) {
        SCOPED_TRACE(mode);
        std::string dir = data + "/backup";
        ::rmdir(dir.c_str());
        ASSERT_EQ(::mkdir(dir.c_str(), 0700), 0);
        ASSERT_EQ(::chmod(dir.c_str(), mode_t(mode)), 0);
        EXPECT_TRUE(fn.bFunCreateDirWithAccess(dir));
        EXPECT_EQ(modeOf(dir), 0700);
    }
    // A new folder is made 0700, and a 0700 one is left as it is.
    EXPECT_TRUE(fn.bFunCreateDirWithAccess(data + "/aktualizacja"));
    EXPECT_EQ(modeOf(data + "/aktualizacja"), 0700);
    EXPECT_TRUE(fn.bFunCreateDirWithAccess(data + "/aktualizacja"));
    EXPECT_EQ(modeOf(data + "/aktualizacja"), 0700);
}

TEST_F(DataFolderModes, FoldersThatAreNotTheUsersAreRefusedAndLeftAlone) {
    std::string data = dataDir();
    // A link to a folder others can write: refused, and its target keeps its mode.
    std::string elsewhere = home.path("gdzies");
    ASSERT_EQ(::mkdir(elsewhere.c_str(), 0777), 0);
    ::chmod(elsewhere.c_str(), 0777);
    ASSERT_EQ(::symlink(elsewhere.c_str(), (data + "/backup").c_str()), 0);
    EXPECT_FALSE(fn.bFunCreateDirWithAccess(data + "/backup"));
    EXPECT_EQ(modeOf(elsewhere), 0777);
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give a folder to another user";
    std::string foreign = data + "/aktualizacja";
    ASSERT_EQ(::mkdir(foreign.c_str(), 0777), 0);
    ::chmod(foreign.c_str(), 0777);
    ASSERT_EQ(::chown(foreign.c_str(), 65534, 65534), 0);
    EXPECT_FALSE(fn.bFunCreateDirWithAccess(foreign));
    EXPECT_EQ(modeOf(foreign), 0777);
}

}  // namespace
