// A working file the program keeps in the backup folder, through the next
// start: an end with unsaved changes whose backup folder is closed, moves
// killed halfway where the file system has no rename that refuses to replace,
// and a backup folder on another file system.
#include <csignal>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "MainWinFixture.h"

using namespace mwtest;
using namespace testenv;

namespace {
// Set in a forked child only: the file system refuses renameat2's
// RENAME_NOREPLACE, and a link() whose new name holds this text kills the
// process right after it, before the old name is removed.
bool gNoRenameNoReplace = false;
const char* gKillAfterLinkTo = nullptr;
// Names holding this text lie on another file system: neither a rename nor a
// link reaches there from elsewhere.
const char* gOtherFileSystem = nullptr;
bool crossesDevice(const char* from, const char* to) {
    if (!gOtherFileSystem || !std::strstr(to, gOtherFileSystem) || std::strstr(from, gOtherFileSystem)) return false;
    errno = EXDEV;
    return true;
}
}  // namespace

// The program's own calls reach these instead of the C library's.
extern "C" int renameat2(int oldDir, const char* from, int newDir, const char* to, unsigned int flags) noexcept {
    if (crossesDevice(from, to)) return -1;
    if (gNoRenameNoReplace && (flags & RENAME_NOREPLACE)) {
        errno = EINVAL;
        return -1;
    }
    return int(::syscall(SYS_renameat2, oldDir, from, newDir, to, flags));
}

extern "C" int link(const char* from, const char* to) noexcept {
    if (crossesDevice(from, to)) return -1;
    int rc = int(::syscall(SYS_linkat, AT_FDCWD, from, AT_FDCWD, to, 0));
    if (rc == 0 && gKillAfterLinkTo && std::strstr(to, gKillAfterLinkTo)) ::kill(::getpid(), SIGKILL);
    return rc;
}

namespace {

std::wstring W(const char* utf8) { return textcodec::utf8ToWide(utf8); }

const char* const kCrashWords = "Poprzednia praca z programem nie została poprawnie zakończona.";
const char* const kUnsavedWords = "Niezapisane zmiany zostały zachowane w kopii zapasowej:\n\n";

class KeptWorkTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(start());
        dialogs.clear();
    }
    std::string backupDir() { return dataDir() + "/backup"; }
    std::string asideFile() { return dataDir() + "/data_tmp.niezapisane.sqtmp"; }
    bool shownWith(const std::string& utf8) { return shown(utf8.c_str()); }
};

TEST_F(KeptWorkTest, AnUnsavedEndTheBackupFolderRefusedIsKeptAsSuchOnceTheFolderIsOpen) {
    auto scenario = [&] {
        makeWindow();
        EXPECT_TRUE(start());
        addLearner("Nowak", "Anna", "70010112345");
        std::string work = readFile(tmpFile());
        std::string backup = backupDir();
        EXPECT_EQ(::chmod(backup.c_str(), 0500), 0);
        dialogs.clear();
        EXPECT_TRUE(endWithUnsavedChanges());
        // The box names the folder and why it took nothing; the
        // changes wait under their own name beside the working file.
        EXPECT_FALSE(exists(tmpFile()));
        EXPECT_TRUE(readFile(asideFile()) == work);
        std::string cause = "Kod błędu: 13\nProgram nie ma uprawnień do zapisu w katalogu:\n" + backup;
        std::string stays = "Niezapisane zmiany pozostają w pliku:\n" + asideFile() +
                            "\n\nPrzy następnym uruchomieniu program przeniesie go do katalogu kopii "
                            "zapasowych.";
        EXPECT_EQ(texts().size(), 4u);
        EXPECT_TRUE(shownWith(cause) && shownWith(stays)) << textcodec::wideToUtf8(texts().back());

        // The folder still closed at the next start: the same words
        // again, the file stays, and the start goes on.
        makeWindow();
        dialogs.clear();
        EXPECT_TRUE(start());
        EXPECT_EQ(texts().size(), 1u);
        EXPECT_TRUE(!dialogs.shown.empty() && dialogs.shown[0].icon == platform::Icon::Error);
        EXPECT_TRUE(shownWith(cause) && shownWith(stays)) << textcodec::wideToUtf8(texts().back());
        EXPECT_FALSE(shown(kCrashWords));
        EXPECT_TRUE(readFile(asideFile()) == work);
        EXPECT_TRUE(folderEntries(backup).empty());

        // The work goes on around it: a save, an open, a new document,
        // and a second unsaved end while the folder is still closed.
        dialogs.clear();
        addLearner("Lis", "Ola", "72010112345");
        dialogs.queueFile(home.path("grupa.sqwel"));
        EXPECT_TRUE(main->bFunSave());
        dialogs.queueFile(home.path("grupa.sqwel"));
        main->OtworzPlikToolButtonClick();
        main->NowyPlikToolButtonClick();
        addLearner("Mak", "Ewa", "74010112345");
        std::string work2 = readFile(tmpFile());
        EXPECT_TRUE(endWithUnsavedChanges());
        std::string aside2 = dataDir() + "/data_tmp.niezapisane_2.sqtmp";
        EXPECT_TRUE(readFile(asideFile()) == work);
        EXPECT_TRUE(readFile(aside2) == work2);
        EXPECT_TRUE(shown(("Niezapisane zmiany pozostają w pliku:\n" + aside2).c_str()));

        // Still closed: a box for each, and the start goes on. A periodic
        // copy once the folder is open again, and then a crash.
        makeWindow();
        dialogs.clear();
        EXPECT_TRUE(start());
        EXPECT_EQ(texts().size(), 2u);
        addLearner("Dom", "Jan", "73010112345");
        EXPECT_EQ(::chmod(backup.c_str(), 0700), 0);
        dialogs.clear();
        main->timerBackupTimer();
        EXPECT_TRUE(texts().empty());
        EXPECT_TRUE(readFile(asideFile()) == work && readFile(aside2) == work2);
        std::string crashed = readFile(tmpFile());

        // All are kept, in their order, each with its own words.
        makeWindow();
        dialogs.clear();
        EXPECT_TRUE(start());
        EXPECT_FALSE(exists(asideFile()) || exists(aside2) || exists(tmpFile()));
        EXPECT_EQ(folderEntries(backup).size(), 4u);  // and the periodic copy
        struct Kept {
            const std::string& data;
            const char* words;
            const char* kind;
        } kept[] = {{work, kUnsavedWords, "_niezapisane"}, {work2, kUnsavedWords, "_niezapisane"},
                    {crashed, kCrashWords, "_awaria"}};
        EXPECT_EQ(texts().size(), 3u);
        for (size_t i = 0; i < 3 && i < texts().size(); ++i) {
            std::wstring box = texts()[i];
            EXPECT_EQ(box.rfind(W(kept[i].words), 0), 0u) << textcodec::wideToUtf8(box);
            std::string named;
            for (const std::string& name : folderEntries(backup))
                if (box.find(textcodec::utf8ToWide(name)) != std::wstring::npos) named = name;
            EXPECT_NE(named.find(kept[i].kind), std::string::npos) << named;
            EXPECT_TRUE(!named.empty() && readFile(backup + "/" + named) == kept[i].data) << named;
        }
        return !::testing::Test::HasFailure();
    };
    EXPECT_EQ(asOrdinaryUser(home.root(), scenario), 0);
}

// An unsaved end over a working file marked unchangeable: the box names that
// cause, and the file stays whole where it is.
TEST_F(KeptWorkTest, AnUnsavedEndOverAnUnchangeableWorkingFileNamesTheCause) {
    addLearner("Nowak", "Anna", "70010112345");
    const std::string work = readFile(tmpFile());
    Unchangeable mark(tmpFile());
    if (!mark.marked()) GTEST_SKIP() << "the attribute needs root and a file system that keeps it";
    dialogs.clear();
    EXPECT_TRUE(endWithUnsavedChanges());
    EXPECT_TRUE(shownWith("Kod błędu: 1\nOpis błędu: plik ma atrybut niezmienności (i), więc nie można go usunąć"))
        << textcodec::wideToUtf8(texts().back());
    EXPECT_FALSE(shown("nie ma uprawnień"));
    EXPECT_TRUE(readFile(tmpFile()) == work);
    EXPECT_TRUE(folderEntries(backupDir()).empty());
}

TEST_F(KeptWorkTest, AMoveKilledBetweenLinkAndUnlinkLeavesOneCopyUnderItsOwnName) {
    struct Case {
        const char* what;
        const char* killAfterLinkTo;
        const char* kept;  // the copy's name ends so
        bool crash;
        std::function<void()> before;  // in the test, before the killed run
        std::function<void()> killed;  // in the killed child
    } cases[] = {
        {"an unsaved end's move into the backup folder", "/backup/", "_niezapisane.sqwel", false, [] {},
         [&] { endWithUnsavedChanges(); }},
        {"a crash rescue's move into the backup folder", "/backup/", "_awaria.sqwel", true, [&] { makeWindow(); },
         [&] { start(); }},
        {"an unsaved end setting the file aside", ".niezapisane.sqtmp", "_niezapisane.sqwel", false,
         [&] {
             std::filesystem::remove_all(backupDir());
             writeFile(backupDir(), "not a folder");
         },
         [&] { endWithUnsavedChanges(); }},
        {"the next start's move of the file set aside", "/backup/", "_niezapisane.sqwel", false,
         [&] {
             std::filesystem::remove_all(backupDir());
             writeFile(backupDir(), "not a folder");
             endWithUnsavedChanges();
             ::unlink(backupDir().c_str());
             ASSERT_TRUE(exists(asideFile()));
         },
         [&] {
             makeWindow();
             start();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        addLearner("Nowak", "Anna", "70010112345");
        std::string work = readFile(tmpFile());
        c.before();
        int status = inChild(home.root(), false, [&] {
            gNoRenameNoReplace = true;
            gKillAfterLinkTo = c.killAfterLinkTo;
            c.killed();
            return true;
        });
        EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "not killed: " << status;
        if (!filesys::dirExists(backupDir())) ::unlink(backupDir().c_str());

        makeWindow();
        dialogs.clear();
        EXPECT_TRUE(start());
        EXPECT_FALSE(exists(tmpFile()));
        EXPECT_FALSE(exists(asideFile()));
        std::vector<std::string> kept = folderEntries(backupDir());
        EXPECT_EQ(kept.size(), 1u);
        EXPECT_EQ(texts().size(), 1u);
        if (kept.size() == 1 && texts().size() == 1) {
            EXPECT_EQ(kept[0].substr(17), c.kept);
            EXPECT_TRUE(readFile(backupDir() + "/" + kept[0]) == work);
            EXPECT_EQ(shown(kCrashWords), c.crash) << textcodec::wideToUtf8(texts()[0]);
            EXPECT_EQ(shown(kUnsavedWords), !c.crash) << textcodec::wideToUtf8(texts()[0]);
            EXPECT_NE(texts()[0].find(textcodec::utf8ToWide(kept[0])), std::wstring::npos);
        }
        // The next case starts with no copy and no working file.
        std::filesystem::remove_all(backupDir());
        std::filesystem::remove(asideFile());
        filesys::removeWithSideFiles(tmpFile());
        dialogs.clear();
    }
}

// Another file system under backup/: the copy there is whole and flushed
// before the working file goes, the names are kept, and the start goes on.
// Told by the system's answer (any user) and, where the tests may mount, by
// a real file system of its own.
TEST_F(KeptWorkTest, WorkingFilesReachABackupFolderOnAnotherFileSystem) {
    struct Case {
        const char* what;
        const char* kept;  // the copy's name ends so
        const char* words;
        size_t boxes;                // all the boxes, the last one saying where the file is kept
        std::function<void()> keep;  // ends or starts so that the working file is kept
    } cases[] = {
        {"a crash leftover", "_awaria.sqwel", kCrashWords, 1,
         [&] {
             makeWindow();
             EXPECT_TRUE(start());
         }},
        {"an unsaved end", "_niezapisane.sqwel", kUnsavedWords, 4, [&] { EXPECT_TRUE(endWithUnsavedChanges()); }},
        {"a file set aside by an earlier end", "_niezapisane.sqwel", kUnsavedWords, 1,
         [&] {
             ASSERT_EQ(::rename(tmpFile().c_str(), asideFile().c_str()), 0);
             makeWindow();
             EXPECT_TRUE(start());
         }},
    };
    const struct {
        const char* how;
        bool real;
    } ways[] = {{"the system answers EXDEV", false}, {"a file system mounted there", true}};
    for (const auto& way : ways) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(way.how) + ", " + c.what);
            // Unmounted however the case ends, so nothing stays mounted in the test's folder.
            struct Mount {
                std::string at;
                ~Mount() {
                    if (!at.empty()) ::umount2(at.c_str(), MNT_DETACH);
                }
            } mount;
            if (way.real) {
                if (::mount("wel-kopie", backupDir().c_str(), "tmpfs", 0, "mode=0700") != 0)
                    continue;  // no right to mount here: the first way stands for it
                mount.at = backupDir();
            } else {
                gOtherFileSystem = "/backup/";
            }
            addLearner("Nowak", "Anna", "70010112345");
            std::string work = readFile(tmpFile());
            dialogs.clear();
            c.keep();
            gOtherFileSystem = nullptr;
            EXPECT_FALSE(exists(tmpFile()));
            EXPECT_FALSE(exists(asideFile()));
            std::vector<std::string> kept = folderEntries(backupDir());
            ASSERT_EQ(kept.size(), 1u) << (kept.empty() ? "" : kept.back());
            EXPECT_EQ(kept[0].substr(17), c.kept);
            EXPECT_TRUE(readFile(backupDir() + "/" + kept[0]) == work);
            EXPECT_EQ(modeOf(backupDir() + "/" + kept[0]), 0600);
            ASSERT_EQ(texts().size(), c.boxes);
            EXPECT_EQ(texts().back().rfind(W(c.words), 0), 0u) << textcodec::wideToUtf8(texts().back());
            EXPECT_NE(texts().back().find(textcodec::utf8ToWide(kept[0])), std::wstring::npos);
            if (!mount.at.empty()) {
                EXPECT_EQ(::umount(backupDir().c_str()), 0);
                mount.at.clear();
            }
            std::filesystem::remove_all(backupDir());
            makeWindow();
            dialogs.clear();
            ASSERT_TRUE(start());
            EXPECT_TRUE(texts().empty());
        }
    }
}

// The start stops where backup/ is no folder of the user's, and its box
// says why in words, beside the code.
TEST_F(KeptWorkTest, ABackupFolderThatIsAFileOrALinkStopsTheStartWithItsCauseInWords) {
    const struct {
        const char* what;
        std::function<void()> make;
        const char* words;
    } cases[] = {
        {"a regular file", [&] { writeFile(backupDir(), "nie katalog"); },
         "Kod błędu: 17\nOpis błędu: w tym miejscu jest plik, który nie jest katalogiem"},
        {"a link to a folder", [&] { ASSERT_EQ(::symlink(home.root().c_str(), backupDir().c_str()), 0); },
         "Kod błędu: 40\nOpis błędu: w tym miejscu jest dowiązanie symboliczne, a nie katalog"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::filesystem::remove_all(backupDir());
        c.make();
        makeWindow();
        dialogs.clear();
        EXPECT_FALSE(start());
        ASSERT_EQ(texts().size(), 1u);
        EXPECT_TRUE(shown(("Błąd podczas tworzenia katalogu:\n" + backupDir()).c_str()));
        EXPECT_TRUE(shown(c.words)) << textcodec::wideToUtf8(texts()[0]);
        ::unlink(backupDir().c_str());
    }
}

}  // namespace
