// New over a working file that cannot be removed (a busy file, a folder shut
// for the while): New says so and leaves the document as it was, and the
// learners the file holds are never hidden from the tree.
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/syscall.h>
#include <unistd.h>

#include "MainWinFixture.h"

using namespace mwtest;
using namespace testenv;
using platform::Answer;

namespace {
// The one path whose removal fails as a busy file's does ("" for none).
char gBusyPath[4096];
}  // namespace

// The program's own calls reach this instead of the C library's.
extern "C" int unlink(const char* path) noexcept {
    if (gBusyPath[0] && std::strcmp(path, gBusyPath) == 0) {
        errno = EBUSY;
        return -1;
    }
    return int(::syscall(SYS_unlinkat, AT_FDCWD, path, 0));
}

namespace {

class FaultNewTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(start());
        dialogs.clear();
    }
    void TearDown() override {
        gBusyPath[0] = '\0';
        MainWindowTest::TearDown();
    }
    void makeBusy(const std::string& path) {
        ASSERT_LT(path.size(), sizeof gBusyPath);
        std::strcpy(gBusyPath, path.c_str());
    }
    // The tree's node texts and tables, and the list's entries.
    std::pair<std::vector<std::pair<QString, QByteArray>>, std::vector<std::pair<std::string, std::string>>> shownState() {
        std::pair<std::vector<std::pair<QString, QByteArray>>, std::vector<std::pair<std::string, std::string>>> s;
        for (int i = 0; i < main->TreeView->topLevelItemCount(); ++i) {
            QTreeWidgetItem* n = main->TreeView->topLevelItem(i);
            s.first.push_back({n->text(0), n->data(0, Qt::UserRole).toByteArray()});
        }
        for (auto& e : main->listStudents) s.second.push_back({e.display, e.table});
        return s;
    }
};

TEST_F(FaultNewTest, NewThatCannotRemoveTheWorkingFileSaysSoAndLeavesTheDocumentAsItWas) {
    std::string doc = home.path("grupa.sqwel");
    // The save question of New, answered either way.
    const struct Case {
        const char* what;
        bool save;
    } cases[] = {{"Nie", false}, {"Tak, saved under a new name", true}};
    for (const Case& c : cases) {
        addLearner("Nowak", "Anna", "70010112345");
        addLearner("Kowalski", "Piotr", "71010112345");
        makeBusy(tmpFile());
        const std::string bytes = readFile(tmpFile());
        dialogs.clear();
        dialogs.queueAnswer(c.save ? Answer::Yes : Answer::No);
        if (c.save) dialogs.queueFile(doc);
        const auto before = shownState();
        main->NowyPlikToolButtonClick();
        ASSERT_EQ(dialogs.shown.size(), c.save ? 3u : 2u) << c.what;
        const auto& box = dialogs.shown.back();
        EXPECT_EQ(box.caption, L"B\u0142\u0105d") << c.what;
        EXPECT_EQ(box.icon, platform::Icon::Error) << c.what;
        EXPECT_EQ(box.text, textcodec::utf8ToWide("Błąd podczas próby kasowania pliku\n" + tmpFile() +
                                                  "\nKod błędu: " + std::to_string(EBUSY) +
                                                  "\nOpis błędu: plik jest używany przez system"))
            << c.what;
        EXPECT_EQ(shownState(), before) << c.what;
        EXPECT_EQ(readFile(tmpFile()), bytes) << c.what;
        // Saved, the document is the one the status line names; else its changes are still unsaved.
        EXPECT_EQ(main->StatusText(), c.save ? QString::fromStdString(doc) : QString()) << c.what;
        EXPECT_EQ(bool(main->bModified), !c.save) << c.what;
        gBusyPath[0] = '\0';

        // The next learner is saved beside the ones the tree still shows.
        addLearner("Lis", "Ola", "72010112345");
        auto afterSave = shownState();
        bFunRefreshStudentsList(main.get());
        EXPECT_EQ(afterSave, shownState()) << c.what;
        EXPECT_EQ(afterSave.first.size(), 3u) << c.what;

        // The next case starts from no document.
        dialogs.queueAnswer(Answer::No);
        main->NowyPlikToolButtonClick();
        ASSERT_FALSE(filesys::fileExists(tmpFile()));
        main->SetStatusText("");
    }
}

// The same with a real refusal: the data folder shut for writing, for an
// ordinary user (root may write any folder, so the test then runs as one).
TEST_F(FaultNewTest, NewInADataFolderShutForWritingSaysSoAndLeavesTheDocument) {
    auto scenario = [&] {
        makeWindow();
        EXPECT_TRUE(start());
        addLearner("Nowak", "Anna", "70010112345");
        const std::string bytes = readFile(tmpFile());
        const auto before = shownState();
        EXPECT_EQ(::chmod(dataDir().c_str(), 0500), 0);
        dialogs.clear();
        dialogs.queueAnswer(Answer::No);
        main->NowyPlikToolButtonClick();
        EXPECT_EQ(::chmod(dataDir().c_str(), 0700), 0);
        // The box of the failure; its text is the log's own when the log,
        // in the same folder, could not be written either.
        EXPECT_EQ(dialogs.shown.size(), 2u);
        if (dialogs.shown.size() == 2) {
            EXPECT_EQ(dialogs.shown[1].caption, L"B\u0142\u0105d");
            EXPECT_EQ(dialogs.shown[1].icon, platform::Icon::Error);
        }
        EXPECT_EQ(shownState(), before);
        EXPECT_TRUE(readFile(tmpFile()) == bytes);
        EXPECT_TRUE(main->bModified);
        return !::testing::Test::HasFailure();
    };
    EXPECT_EQ(asOrdinaryUser(home.root(), scenario), 0);
}

// A working file marked unchangeable (root's chattr +i): New names that cause.
TEST_F(FaultNewTest, NewOverAnUnchangeableWorkingFileNamesTheCause) {
    addLearner("Nowak", "Anna", "70010112345");
    const std::string path = tmpFile(), bytes = readFile(path);
    Unchangeable mark(path);
    if (!mark.marked()) GTEST_SKIP() << "the attribute needs root and a file system that keeps it";
    const auto before = shownState();
    dialogs.clear();
    dialogs.queueAnswer(Answer::No);
    main->NowyPlikToolButtonClick();
    ASSERT_EQ(dialogs.shown.size(), 2u);
    EXPECT_EQ(dialogs.shown[1].text,
              textcodec::utf8ToWide("Błąd podczas próby kasowania pliku\n" + path + "\nKod błędu: " +
                                    std::to_string(EPERM) +
                                    "\nOpis błędu: plik ma atrybut niezmienności (i), więc nie można go usunąć"));
    EXPECT_EQ(dialogs.shown[1].icon, platform::Icon::Error);
    EXPECT_EQ(shownState(), before);
    EXPECT_EQ(readFile(path), bytes);
    EXPECT_TRUE(main->bModified);
}

}  // namespace
