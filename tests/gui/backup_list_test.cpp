// The backup list and the restore command: the folder's entries by name, the
// hand-over of a chosen copy, and its copy under a document name; the notice
// of a working file kept after a crash.
#include <sys/stat.h>
#include <unistd.h>

#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>

#include "MainWinFixture.h"
#include "maintenance/BackupFilesUnit.h"

using namespace mwtest;
using namespace testenv;

namespace {

class BackupListTest : public MainWindowTest {
protected:
    // The test owns the list; FBackupFiles only points at it and is cleared in TearDown before the
    // list is destroyed.
    std::unique_ptr<TFBackupFiles> list;

    void SetUp() override {
        MainWindowTest::SetUp();
        // start() runs before dialogs.clear() so boxes shown while starting are not counted by the
        // tests.
        ASSERT_TRUE(start());
        dialogs.clear();
        app::setDocumentStore(&store);
        list = std::make_unique<TFBackupFiles>();
        FBackupFiles = list.get();
    }
    void TearDown() override {
        FBackupFiles = nullptr;
        list.reset();
        MainWindowTest::TearDown();
    }

    std::string backupDir() { return dataDir() + "/backup"; }
    // mkdir on a folder that already exists fails and is ignored; returns the full path of the
    // written entry.
    std::string copy(const std::string& name, const std::string& data) {
        ::mkdir(backupDir().c_str(), 0700);
        writeFile(backupDir() + "/" + name, data);
        return backupDir() + "/" + name;
    }
    QStringList listed() {
        QStringList out;
        // Column 0 of the top-level items, in the order the list shows them.
        for (int i = 0; i < list->lvFiles->topLevelItemCount(); ++i) out << list->lvFiles->topLevelItem(i)->text(0);
        return out;
    }
    void pick(const char* name) {
        // Exactly one item must carry that exact name; making it current selects it.
        auto found = list->lvFiles->findItems(Q(name), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        list->lvFiles->setCurrentItem(found[0]);
    }
    // Runs the restore command; what the user does in the list happens once it is shown.
    void restore(std::function<void()> inList) {
        // The lambda is queued with the list as context, so it runs from the event loop once the
        // command has shown the list, and is dropped if the list no longer exists.
        QTimer::singleShot(0, list.get(), [this, inList] {
            EXPECT_TRUE(list->isVisible());
            inList();
            // Whatever the step did, the list must not stay open.
            if (list->isVisible()) list->BitBtn2->click();
        });
        main->Otwrzplikkopiizapasowej1Click();
    }
};

TEST_F(BackupListTest, ListsRegularFilesByNameOncePerShowing) {
    copy("2016-03-02_090507.sqwel", "b");
    copy("notatki.txt", "n");
    copy("2015-01-01_000000.sqwel", "a");
    // Named like copies, but no files to restore: a link would restore its
    // target, a pipe would never end.
    ::mkdir((backupDir() + "/stare").c_str(), 0700);
    ::mkdir((backupDir() + "/2014-01-01_000000.sqwel").c_str(), 0700);
    writeFile(home.path("obcy.sqwel"), "cudzy");
    ASSERT_EQ(::symlink(home.path("obcy.sqwel").c_str(), (backupDir() + "/2013-01-01_000000.sqwel").c_str()), 0);
    ASSERT_EQ(::symlink(home.path("brak").c_str(), (backupDir() + "/2012-01-01_000000.sqwel").c_str()), 0);
    ASSERT_EQ(::mkfifo((backupDir() + "/2011-01-01_000000.sqwel").c_str(), 0600), 0);
    list->show();
    EXPECT_EQ(list->windowTitle(), Q("Kopie bezpieczeństwa"));
    EXPECT_EQ(list->lvFiles->headerItem()->text(0), Q("Nazwa"));
    // Only regular files appear, sorted by name; digits sort before letters, so "notatki.txt"
    // comes last.
    EXPECT_EQ(listed(), QStringList({"2015-01-01_000000.sqwel", "2016-03-02_090507.sqwel", "notatki.txt"}));
    list->hide();
    copy("2017-05-06_070809.sqwel", "c");
    // A new showing reads the folder again, so the 2017 copy now appears.
    list->show();
    EXPECT_EQ(listed(),
              QStringList({"2015-01-01_000000.sqwel", "2016-03-02_090507.sqwel", "2017-05-06_070809.sqwel", "notatki.txt"}));
    list->hide();
}

TEST_F(BackupListTest, ShownAgainAfterAMinimiseTheListKeepsItsItemsAndSelection) {
    copy("2015-01-01_000000.sqwel", "a");
    copy("2016-03-02_090507.sqwel", "b");
    list->show();
    pick("2016-03-02_090507.sqwel");
    copy("2017-05-06_070809.sqwel", "c");
    // The window manager hides and shows the window again: a spontaneous showing.
    list->setWindowState(Qt::WindowMinimized);
    list->setWindowState(Qt::WindowNoState);
    EXPECT_EQ(listed(), QStringList({"2015-01-01_000000.sqwel", "2016-03-02_090507.sqwel"}));
    ASSERT_NE(list->lvFiles->currentItem(), nullptr);
    EXPECT_EQ(list->lvFiles->currentItem()->text(0), Q("2016-03-02_090507.sqwel"));
    EXPECT_TRUE(list->lvFiles->currentItem()->isSelected());
    // The kept selection still hands over its path to the main window.
    list->btnRecoverFromBackupFile->click();
    EXPECT_TRUE(main->bBackupChosen);
    EXPECT_EQ(main->strBackupFilePath, backupDir() + "/2016-03-02_090507.sqwel");
    // A real showing lists the folder anew.
    list->show();
    EXPECT_EQ(listed().size(), 3);
    list->hide();
}

TEST_F(BackupListTest, NoSelectionAsksForAFileAndKeepsTheListOpen) {
    // Missing folder and an entry left unselected alike.
    for (bool withEntry : {false, true}) {
        SCOPED_TRACE(withEntry);
        if (withEntry) copy("2016-03-02_090507.sqwel", "b");
        dialogs.clear();
        // Reset so a handover left by a previous pass cannot make the check pass.
        main->bBackupChosen = false;
        list->show();
        list->lvFiles->setCurrentItem(nullptr);
        list->btnRecoverFromBackupFile->click();
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(dialogs.shown[0].text, textcodec::utf8ToWide("Proszę wybrać plik"));
        EXPECT_EQ(dialogs.shown[0].caption, L"Brak wyboru");
        EXPECT_EQ(dialogs.shown[0].icon, platform::Icon::Warning);
        EXPECT_TRUE(list->isVisible());
        EXPECT_FALSE(main->bBackupChosen);
        list->hide();
    }
}

TEST_F(BackupListTest, ChosenEntryIsHandedOverAndCancelHandsNothing) {
    copy("2016-03-02_090507.sqwel", "b");
    main->strBackupFilePath = "poprzednia";
    list->show();
    pick("2016-03-02_090507.sqwel");
    // BitBtn2 closes the list without changing the main window's flag or path.
    list->BitBtn2->click();
    EXPECT_FALSE(list->isVisible());
    EXPECT_FALSE(main->bBackupChosen);
    EXPECT_EQ(main->strBackupFilePath, "poprzednia");

    list->show();
    pick("2016-03-02_090507.sqwel");
    list->btnRecoverFromBackupFile->click();
    EXPECT_FALSE(list->isVisible());
    EXPECT_TRUE(main->bBackupChosen);
    EXPECT_EQ(main->strBackupFilePath, backupDir() + "/2016-03-02_090507.sqwel");
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(BackupListTest, RestoreSavesTheChosenCopyUnderTheNewName) {
    // 21 bytes: the 16-byte SQLite header string with its NUL, then "kopia"; the explicit length
    // keeps the embedded NUL and what follows it.
    std::string source = copy("2016-03-02_090507.sqwel", std::string("SQLite format 3\0kopia", 21));
    // A second copy that is not picked, so the target must match the chosen one byte for byte.
    copy("2016-03-02_100000.sqwel", "inna");
    std::string target = home.path("odzyskane.sqwel");
    main->SetStatusText("dokument.sqwel");
    // The queued path answers the save dialog.
    dialogs.queueFile(target);
    restore([this] {
        pick("2016-03-02_090507.sqwel");
        list->btnRecoverFromBackupFile->click();
    });
    // Only the save dialog is shown: no question, because the target does not exist yet.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, platform::ScriptedDialogs::Shown::Save);
    EXPECT_EQ(dialogs.shown[0].caption, L"Zapisz dane z kopii");
    EXPECT_EQ(dialogs.shown[0].file.filter, L"Za\u015bwiadczenia(*.sqwel)|*.sqwel");
    EXPECT_EQ(readFile(target), readFile(source));
    EXPECT_EQ(modeOf(target), 0600);
    // The copy is not opened: the main window is as it was.
    EXPECT_EQ(main->StatusText(), Q("dokument.sqwel"));
    EXPECT_FALSE(main->bModified);
    EXPECT_FALSE(filesys::fileExists(tmpFile()));
}

TEST_F(BackupListTest, TheWorkingFileIsNeverARestoreTarget) {
    copy("2016-03-02_090507.sqwel", std::string("SQLite format 3\0kopia", 21));
    // addLearner makes the working file exist so it can be offered as a target.
    addLearner("Nowak", "Anna", "70010112345");
    std::string before = readFile(tmpFile());
    dialogs.clear();
    dialogs.queueFile(tmpFile());
    restore([this] {
        pick("2016-03-02_090507.sqwel");
        list->btnRecoverFromBackupFile->click();
    });
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0].rfind(textcodec::utf8ToWide("Wybrany plik jest plikiem roboczym programu:"), 0), 0u);
    // The refusal leaves the working file byte for byte unchanged.
    EXPECT_EQ(readFile(tmpFile()), before);
}

TEST_F(BackupListTest, CancelInTheListAsksNothing) {
    copy("2016-03-02_090507.sqwel", "b");
    restore([this] {
        pick("2016-03-02_090507.sqwel");
        list->BitBtn2->click();
    });
    // Cancelling in the list ends the command before the save dialog.
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(BackupListTest, ExistingTargetIsReplacedOnlyOnYes) {
    std::string source = copy("2016-03-02_090507.sqwel", "kopia");
    std::string target = home.path("grupa.sqwel");
    // No first, then Yes; the target is rewritten with "dokument" before each pass.
    for (platform::Answer answer : {platform::Answer::No, platform::Answer::Yes}) {
        SCOPED_TRACE(int(answer));
        writeFile(target, "dokument");
        dialogs.clear();
        dialogs.queueFile(target);
        dialogs.queueAnswer(answer);
        restore([this] {
            pick("2016-03-02_090507.sqwel");
            list->btnRecoverFromBackupFile->click();
        });
        // shown[0] is the save dialog and shown[1] the overwrite question; texts() holds one
        // entry, the question.
        ASSERT_EQ(texts().size(), 1u);
        EXPECT_EQ(dialogs.shown[1].text,
                  textcodec::utf8ToWide("Plik o takiej nazwie już istnieje, czy chcesz nadpisać istniejący plik ?"));
        EXPECT_EQ(dialogs.shown[1].caption, L"Duplikat");
        EXPECT_EQ(dialogs.shown[1].buttons, platform::Buttons::YesNo);
        // No keeps "dokument", Yes writes the copy's "kopia".
        EXPECT_EQ(readFile(target), answer == platform::Answer::Yes ? "kopia" : "dokument");
    }
}

TEST_F(BackupListTest, FailedCopyIsReportedAndLoggedAndLeavesTheTarget) {
    copy("2016-03-02_090507.sqwel", "kopia");
    std::string target = home.path("grupa.sqwel");
    writeFile(target, "dokument");
    dialogs.queueFile(target);
    dialogs.queueAnswer(platform::Answer::Yes);
    size_t logBefore = logRows().size();
    restore([this] {
        pick("2016-03-02_090507.sqwel");
        // Gone between the listing and the choice.
        ::unlink((backupDir() + "/2016-03-02_090507.sqwel").c_str());
        list->btnRecoverFromBackupFile->click();
    });
    std::vector<std::wstring> shown = texts();
    // Two texts: the overwrite question, then the error.
    ASSERT_EQ(shown.size(), 2u);
    std::wstring expected = textcodec::utf8ToWide("Funkcja: btnRecoverFromBackupFile()\n\nBłąd podczas próby kopiowania "
                                                  "pliku\nz\n" + backupDir() + "/2016-03-02_090507.sqwel\ndo\n" + target +
                                                  "\nKod błędu: ");
    EXPECT_EQ(shown[1].rfind(expected, 0), 0u);
    EXPECT_NE(shown[1].find(textcodec::utf8ToWide("\n\nDane nie zostały zapisane.")), std::wstring::npos);
    EXPECT_EQ(dialogs.shown.back().caption, L"Atrybuty");
    EXPECT_EQ(dialogs.shown.back().icon, platform::Icon::Warning);
    std::vector<std::string> rows = logRows();
    // Exactly one new log row, starting with the name of the function that failed.
    ASSERT_EQ(rows.size(), logBefore + 1);
    EXPECT_EQ(rows.back().rfind("btnRecoverFromBackupFile()|", 0), 0u);
    // A failed copy leaves the existing target as it was.
    EXPECT_EQ(readFile(target), "dokument");
}

TEST_F(BackupListTest, RestoreOntoALinkBehavesAsASave) {
    copy("2016-03-02_090507.sqwel", "kopia");
    std::string real = home.path("grupa.sqwel");
    std::string link = home.path("skrot.sqwel");
    auto restoreTo = [&](const std::string& target) {
        dialogs.clear();
        dialogs.queueFile(target);
        restore([this] {
            pick("2016-03-02_090507.sqwel");
            list->btnRecoverFromBackupFile->click();
        });
    };
    // The user's own link to an existing document: asked, then written through.
    writeFile(real, "dokument");
    // A link the user made to an existing document: the overwrite question appears, and the copy
    // is written into the file it points at while the link itself stays a link.
    ASSERT_EQ(::symlink(real.c_str(), link.c_str()), 0);
    dialogs.queueAnswer(platform::Answer::Yes);
    restoreTo(link);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(dialogs.shown[1].caption, L"Duplikat");
    EXPECT_EQ(readFile(real), "kopia");
    EXPECT_TRUE(isLink(link));

    // Links that are not followed: the reason, and nothing written.
    LinkCase cases[] = {
        {"dangling", home.path("brak.sqwel"), false, "dowiązaniem symbolicznym do pliku, który nie istnieje"},
        {"another user's", real, true, "dowiązaniem symbolicznym, które nie należy do użytkownika"},
    };
    for (const LinkCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases makeLink cannot set up are skipped.
        if (!makeLink(c, link)) continue;
        writeFile(real, "dokument");
        restoreTo(link);
        ASSERT_EQ(texts().size(), 1u);
        EXPECT_NE(texts()[0].find(textcodec::utf8ToWide(c.why)), std::wstring::npos);
        EXPECT_NE(texts()[0].find(textcodec::utf8ToWide(link)), std::wstring::npos);
        EXPECT_EQ(dialogs.shown.back().icon, platform::Icon::Error);
        EXPECT_EQ(readFile(real), "dokument");
        // The dangling link is not followed: no file appears at its target.
        EXPECT_FALSE(exists(home.path("brak.sqwel")));
        EXPECT_TRUE(isLink(link));
    }
}

TEST_F(BackupListTest, WorkingFileKeptAfterACrashIsAnnouncedAndRestores) {
    // addLearner creates the working file; makeWindow then start() without a normal close is a
    // restart after a crash.
    addLearner("Nowak", "Anna", "70010112345");
    // The program ends without its normal close: the working file stays.
    std::string tmp = tmpFile();
    ASSERT_TRUE(filesys::fileExists(tmp));
    makeWindow();
    dialogs.clear();
    ASSERT_TRUE(start());

    // The only box after the restart announces the kept working file.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    list->show();
    ASSERT_EQ(list->lvFiles->topLevelItemCount(), 1);
    QString kept = list->lvFiles->topLevelItem(0)->text(0);
    list->hide();
    EXPECT_EQ(dialogs.shown[0].caption, L"Kopia zapasowa");
    EXPECT_EQ(dialogs.shown[0].icon, platform::Icon::Information);
    EXPECT_NE(dialogs.shown[0].text.find(kept.toStdWString()), std::wstring::npos);
    EXPECT_NE(dialogs.shown[0].text.find(textcodec::utf8ToWide("Otwórz plik kopii zapasowej")), std::wstring::npos);
    EXPECT_TRUE(kept.endsWith(".sqwel"));
    // The kept file's name is not one bFunIsBackupName accepts, so pruning of periodic copies does
    // not count it.
    EXPECT_FALSE(classFunction::bFunIsBackupName(kept.toStdString()));

    // It holds the only copy of those learners: the periodic copies of the
    // next hours never prune it, however many there are.
    for (int n = 0; n < 12; ++n) copy("2099-01-01_0000" + std::to_string(10 + n) + ".sqwel", "p");
    addLearner("Lis", "Ola", "72010112345");
    dialogs.clear();
    main->timerBackupTimer();
    EXPECT_TRUE(texts().empty()) << "the periodic copy went through";
    list->show();
    EXPECT_TRUE(listed().contains(kept));
    // Ten copies after pruning plus the kept working file make eleven entries.
    EXPECT_EQ(listed().size(), 11);
    list->hide();

    std::string target = home.path("odzyskane.sqwel");
    dialogs.queueFile(target);
    restore([this, kept] {
        pick(kept.toUtf8().constData());
        list->btnRecoverFromBackupFile->click();
    });
    // The restored file holds the learner written before the crash.
    std::map<std::string, std::string> rows = rowsOf(target, "PESEL70010112345");
    EXPECT_EQ(rows["DANE UCZNIA/Nazwisko_DATA_EDIT"], "Nowak");
    EXPECT_EQ(rows["DANE UCZNIA/NumerPesel_DATA_EDIT"], "70010112345");
}

}  // namespace
