// Where every file dialog of the main window starts: the open document's
// folder, else the folder last chosen in this run, else the user's documents
// folder (made when missing); never the program's folder.
#include <QPushButton>
#include <QStandardPaths>
#include <QTimer>
#include <QTreeWidget>

#include <cstdio>

#include "MainWinFixture.h"
#include "maintenance/BackupFilesUnit.h"

using namespace mwtest;
using namespace testenv;

namespace {

class DialogFolderTest : public MainWindowTest {
protected:
    std::unique_ptr<TFBackupFiles> list;

    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(start());
        list = std::make_unique<TFBackupFiles>();
        FBackupFiles = list.get();
        // One backup copy for the restore command to offer.
        ::mkdir((dataDir() + "/backup").c_str(), 0700);
        writeFile(dataDir() + "/backup/2016-03-02_090507.sqwel", std::string("SQLite format 3\0kopia", 21));
        dialogs.clear();
    }
    void TearDown() override {
        FBackupFiles = nullptr;
        list.reset();
        MainWindowTest::TearDown();
    }

    struct Command {
        const char* title;
        std::function<void()> run;
    };
    // Every command of the main window that shows a file dialog.
    std::vector<Command> commands() {
        return {
            {"Wczytaj plik", [this] { main->OtworzPlikToolButtonClick(); }},
            {"Zapisz", [this] { main->Zapiszjako1Click(); }},
            {"Import danych", [this] { main->Importuj1Click(); }},
            {"Zapisz plik kalibracji", [this] { main->Eksportujustawieniakalibracji1Click(); }},
            {"Wczytaj plik kalibracji", [this] { main->Importujustawieniakalibracji1Click(); }},
            {"Zapisz dane z kopii",
             [this] {
                 QTimer::singleShot(0, list.get(), [this] {
                     list->lvFiles->setCurrentItem(list->lvFiles->topLevelItem(0));
                     list->btnRecoverFromBackupFile->click();
                 });
                 main->Otwrzplikkopiizapasowej1Click();
             }},
        };
    }
    // Each command's dialog, cancelled: the folder it starts in and the name it offers.
    void expectEveryDialogStartsIn(const std::string& folder) {
        for (const Command& c : commands()) {
            SCOPED_TRACE(c.title);
            dialogs.clear();
            main->bModified = false;  // no save question first
            c.run();
            ASSERT_EQ(dialogs.shown.size(), 1u);
            const platform::FileDialogRequest& r = dialogs.shown[0].file;
            EXPECT_EQ(dialogs.shown[0].caption, textcodec::utf8ToWide(c.title));
            EXPECT_EQ(r.folder, folder);
            EXPECT_NE(r.folder, std::string(WEL_STAGE_DIR));
            EXPECT_EQ(r.fileName.find(L'/'), std::wstring::npos) << textcodec::wideToUtf8(r.fileName);
        }
    }
    std::string folder(const char* name) {
        std::string dir = home.path(name);
        ::mkdir(dir.c_str(), 0700);
        return dir;
    }
};

TEST_F(DialogFolderTest, DocumentFolderThenLastChosenFolderThenDocumentsFolder) {
    // Nothing open, nothing chosen yet: the documents folder, made on the way.
    const std::string documents =
        QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation).toStdString();
    ASSERT_EQ(documents.rfind(home.root() + "/", 0), 0u) << documents;
    ASSERT_FALSE(exists(documents));
    expectEveryDialogStartsIn(documents);
    EXPECT_TRUE(filesys::dirExists(documents));

    // A file chosen in any dialog: its folder from then on.
    const std::string exported = folder("eksport");
    dialogs.queueFile(exported + "/kalibracja.sqset");
    main->Eksportujustawieniakalibracji1Click();
    ASSERT_TRUE(exists(exported + "/kalibracja.sqset"));
    expectEveryDialogStartsIn(exported);

    // An open document: its folder, whatever was chosen last.
    const std::string binder = folder("teczka");
    addLearner("Nowak", "Anna", "80010112345");
    dialogs.queueFile(binder + "/lista.sqwel");
    main->Zapiszjako1Click();
    ASSERT_EQ(main->StatusText().toStdString(), binder + "/lista.sqwel");
    dialogs.queueFile(exported + "/kalibracja2.sqset");
    main->Eksportujustawieniakalibracji1Click();
    expectEveryDialogStartsIn(binder);

    // The document's folder gone: the folder last chosen again.
    ASSERT_EQ(std::rename(binder.c_str(), home.path("przeniesiona").c_str()), 0);
    expectEveryDialogStartsIn(exported);
}

}  // namespace
