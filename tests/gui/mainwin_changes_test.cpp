// The main window's safety rules: saves never lose the document, questions
// come before anything is replaced, and every command acts on the selected
// learner only.
#include <cstring>
#include <filesystem>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>
#include <QWindow>
#include <QLabel>
#include <QMenu>
#include <QScrollBar>
#include <QTest>
#include <QTreeWidget>

#include <array>

#include "MainWinFixture.h"
#include "platform/qt/QtDialogs.h"

using namespace mwtest;
using namespace testenv;
using platform::Answer;

namespace {

std::wstring W(const char* utf8) { return textcodec::utf8ToWide(utf8); }

class ChangesTest : public MainWindowTest {
protected:
    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(start());
        dialogs.clear();
    }
    // A saved document with two learners, open in the window, nothing modified.
    std::string openDocument() {
        std::string doc = home.path("grupa.sqwel");
        addLearner("Nowak", "Anna", "70010112345");
        addLearner("Kowalski", "Piotr", "71010112345");
        dialogs.queueFile(doc);
        EXPECT_TRUE(main->bFunSave());
        EXPECT_FALSE(main->bModified);
        dialogs.clear();
        return doc;
    }
};

TEST_F(ChangesTest, OpenStopsWhenTheSaveItAskedForFailsOrIsCancelled) {
    addLearner("Nowak", "Anna", "70010112345");
    std::string before = readFile(tmpFile());
    // The name dialog cancelled; a name in a folder that does not exist.
    for (const char* target : {"", "nie/ma/takiego/inny.sqwel"}) {
        dialogs.clear();
        dialogs.queueAnswer(Answer::Yes);  // save changes?
        if (*target) dialogs.queueFile(home.path(target));
        main->OtworzPlikToolButtonClick();
        for (auto& s : dialogs.shown) EXPECT_NE(s.kind, platform::ScriptedDialogs::Shown::Open) << target;
        EXPECT_EQ(dialogs.shown[1].kind, platform::ScriptedDialogs::Shown::Save);
        EXPECT_EQ(shown("Dane nie zostały zapisane."), *target != 0);
        EXPECT_EQ(readFile(tmpFile()), before);
        EXPECT_EQ(treeTexts(), QStringList({Q("Nowak Anna")}));
        EXPECT_TRUE(main->bModified);
    }
}

TEST_F(ChangesTest, NewAndOpenRightAfterSaveAsLeaveTheSavedDocumentByteForByte) {
    std::string doc = home.path("grupa.sqwel");
    addLearner("Nowak", "Anna", "70010112345");
    addLearner("Kowalski", "Piotr", "71010112345");
    dialogs.queueFile(doc);
    main->Zapiszjako1Click();
    std::string saved = readFile(doc);
    ASSERT_FALSE(saved.empty());
    // "N", "Nie" should it ask; then "O", and "Tak", Enter on the name
    // offered and "Tak" to replacing it, should it ask.
    dialogs.clear();
    dialogs.queueAnswer(Answer::No);
    main->NowyPlikToolButtonClick();
    dialogs.queueAnswer(Answer::Yes);
    dialogs.queueFile(doc);
    dialogs.queueAnswer(Answer::Yes);
    main->OtworzPlikToolButtonClick();
    EXPECT_TRUE(texts().empty());
    EXPECT_TRUE(readFile(doc) == saved);
    // The open dialog took the name: the document is open again, whole.
    EXPECT_EQ(main->StatusText(), QString::fromStdString(doc));
    EXPECT_EQ(treeTexts(), QStringList({Q("Kowalski Piotr"), Q("Nowak Anna")}));
}

TEST_F(ChangesTest, CloseAsksTheSaveQuestionExactlyWhileChangesAreUnsaved) {
    app::setDocumentStore(&store);
    std::string doc = home.path("grupa.sqwel");
    std::string other = home.path("inny.sqwel");
    std::string damaged = home.path("zepsuty.sqwel");
    std::string wel = home.path("stary.wel");
    writeFile(damaged, "to nie jest dokument");
    writeFile(wel, "Zieli\xf1ski;Adam;60010112345\n");
    int pesel = 0;
    auto add = [&] { addLearner("Lis", "Ola", ("7201011234" + std::to_string(pesel++)).c_str()); };
    // A command with the name for its file dialog and the answers to its questions queued.
    auto answered = [&](const std::string& file, std::vector<Answer> answers, void (TFGlowna::*command)()) {
        return [=] {
            for (Answer a : answers) dialogs.queueAnswer(a);
            if (!file.empty()) dialogs.queueFile(file);
            (main.get()->*command)();
        };
    };
    using T = TFGlowna;
    struct Step {
        const char* what;
        std::function<void()> run;
        bool asks;  // the save question at a close right after it
    };
    const Step steps[] = {
        {"start", [] {}, false},
        {"a learner added", add, true},
        {"Zapisz jako", answered(doc, {}, &T::Zapiszjako1Click), false},
        {"a learner added after it", add, true},
        {"Nowy plik, answered Nie", answered("", {Answer::No}, &T::NowyPlikToolButtonClick), false},
        {"a learner added to the new document", add, true},
        {"Zapisz jako another name", answered(other, {}, &T::Zapiszjako1Click), false},
        {"Otwórz", answered(doc, {}, &T::OtworzPlikToolButtonClick), false},
        {"a learner added to it", add, true},
        {"Otwórz, answered Nie", answered(other, {Answer::No}, &T::OtworzPlikToolButtonClick), false},
        {"a learner added to that", add, true},
        {"Otwórz a file that is no document, answered Nie", answered(damaged, {Answer::No}, &T::OtworzPlikToolButtonClick),
         true},
        {"Zapisz", answered("", {}, &T::Zapisz1Click), false},
        {"Importuj", answered(wel, {}, &T::Importuj1Click), true},
        {"Zapisz jako over a document", answered(doc, {Answer::Yes}, &T::Zapiszjako1Click), false},
        {"Importuj right after a save", answered(wel, {}, &T::Importuj1Click), true},
        {"Nowy plik, answered Tak", answered(other, {Answer::Yes, Answer::Yes}, &T::NowyPlikToolButtonClick), false},
    };
    for (const Step& step : steps) {
        step.run();
        // The close answered "Nie" twice: nothing saved, the window stays.
        dialogs.clear();
        EXPECT_FALSE(main->FormClose()) << step.what;
        EXPECT_EQ(shown("Czy chcesz zapisać zmiany ?"), step.asks) << step.what;
        EXPECT_EQ(texts().size(), step.asks ? 2u : 1u) << step.what;
    }
    // What the last New was asked to save is the document that was imported.
    EXPECT_EQ(rowsOf(other, "PESEL60010112345")["DANE UCZNIA/Imie_DATA_EDIT"], "Adam");
    EXPECT_EQ(treeTexts(), QStringList());
}

// Only a command that writes the working file leaves something unsaved: one
// that ends without writing (cancelled, answered "Nie", nothing chosen)
// leaves Open, New and the end asking nothing after Save As or New.
TEST_F(ChangesTest, OnlyACommandThatWritesTheWorkingFileMakesOpenNewAndTheEndAsk) {
    app::setDocumentStore(&store);
    std::string doc = home.path("grupa.sqwel");
    std::string wel = home.path("stary.wel");
    writeFile(wel, "Zieli\xf1ski;Adam;60010112345\n");
    const std::string question = "Czy chcesz zapisać zmiany ?";
    using T = TFGlowna;
    auto command = [this](void (TFGlowna::*run)(), std::vector<Answer> answers = {}, bool ok = false) {
        return [=] {
            scripts.push_back([ok](StubForm&) { return ok; });
            for (Answer a : answers) dialogs.queueAnswer(a);
            (main.get()->*run)();
            scripts.clear();
        };
    };
    auto chooseCert = [this] { selectCert("Nowak Anna", 2); };
    auto chooseNothing = [this] { main->TreeView->clearSelection(); main->TreeView->setCurrentItem(nullptr); };
    struct Case {
        const char* what;
        bool afterNew;               // else right after Save As
        std::function<void()> choose;
        std::function<void()> run;
        bool writes;
    };
    const Case cases[] = {
        {"Dodaj, Anuluj", false, chooseCert, command(&T::DodajUczniaToolButtonClick), false},
        {"Dodaj, Anuluj after New", true, chooseNothing, command(&T::DodajUczniaToolButtonClick), false},
        {"Usuń with nothing chosen", true, chooseNothing, command(&T::UsunUczniaToolButtonClick), false},
        {"Usuń answered Nie", false, chooseCert, command(&T::UsunUczniaToolButtonClick, {}), false},
        {"Edytuj dane ucznia with nothing chosen", true, chooseNothing, command(&T::EdytujDaneUczniaToolButtonClick),
         false},
        {"Edytuj dane ucznia, Anuluj", false, chooseCert, command(&T::EdytujDaneUczniaToolButtonClick), false},
        {"Edytuj świadectwo with nothing chosen", true, chooseNothing,
         command(&T::EdytujSwiadectwoToolButtonClick, {}), false},
        {"Edytuj świadectwo, Anuluj", false, chooseCert, command(&T::EdytujSwiadectwoToolButtonClick, {}),
         false},
        {"Edytuj świadectwo, the template made, Anuluj", false, chooseCert,
         command(&T::EdytujSwiadectwoToolButtonClick, {Answer::Yes}), false},
        {"Dodaj, OK", false, chooseCert, [this] { addLearner("Lis", "Ola", "72010112345"); }, true},
        {"Dodaj, OK after New", true, chooseNothing, [this] { addLearner("Lis", "Ola", "72010112345"); }, true},
        {"Usuń answered Tak", false, chooseCert, command(&T::UsunUczniaToolButtonClick, {Answer::Yes}), true},
        {"Edytuj dane ucznia, OK", false, chooseCert, command(&T::EdytujDaneUczniaToolButtonClick, {}, true), true},
        {"Edytuj świadectwo, OK", false, chooseCert,
         command(&T::EdytujSwiadectwoToolButtonClick, {}, true), true},
        {"Importuj after New", true, chooseNothing, [&] {
             dialogs.queueFile(wel);
             main->Importuj1Click();
         },
         true},
    };
    for (const Case& c : cases) {
        // A saved document of two learners, or the new document after it.
        main->objFunction.bFunSqlSettingWriteValue("create_school_data_template", 1);
        main->NowyPlikToolButtonClick();  // a question gets "Nie", as every unanswered one
        addLearner("Nowak", "Anna", "70010112345");
        addLearner("Kowalski", "Piotr", "71010112345");
        dialogs.queueFile(doc);
        if (exists(doc)) dialogs.queueAnswer(Answer::Yes);  // replace the file of the case before
        main->Zapiszjako1Click();
        ASSERT_FALSE(main->bModified) << c.what;
        if (c.afterNew) main->NowyPlikToolButtonClick();
        const std::string saved = readFile(doc);
        c.choose();
        c.run();
        // Open with its file dialog cancelled, the end answered "Nie", then New.
        dialogs.clear();
        main->OtworzPlikToolButtonClick();
        EXPECT_EQ(shown(question.c_str()), c.writes) << c.what << ": Otwórz";
        dialogs.clear();
        EXPECT_FALSE(main->FormClose()) << c.what;
        EXPECT_EQ(shown(question.c_str()), c.writes) << c.what << ": the end";
        dialogs.clear();
        main->NowyPlikToolButtonClick();
        EXPECT_EQ(shown(question.c_str()), c.writes) << c.what << ": Nowy";
        EXPECT_TRUE(readFile(doc) == saved) << c.what;
    }
}

TEST_F(ChangesTest, ImportAsksFirstAndGivesANewModifiedDocument) {
    app::setDocumentStore(&store);
    std::string doc = openDocument();
    std::string wel = home.path("stary.wel");
    writeFile(wel, "Zieli\xf1ski;Adam;60010112345\nBrzoza;Ewa;61010112345\n");
    addLearner("Lis", "Ola", "72010112345");  // a change: import must ask first
    dialogs.clear();
    dialogs.queueAnswer(Answer::No);
    dialogs.queueFile(wel);
    main->Importuj1Click();
    EXPECT_EQ(dialogs.shown[0].text, L"Czy chcesz zapisa\u0107 zmiany ?");
    EXPECT_EQ(dialogs.shown[1].caption, L"Import danych");
    EXPECT_EQ(main->StatusText(), "");
    EXPECT_TRUE(main->bModified);
    EXPECT_EQ(treeTexts(), QStringList({Q("Brzoza Ewa"), Q("Zieliński Adam")}));
    EXPECT_FALSE(FSQLImport->isVisible());
    // The document the status line named before is untouched; Save asks for a name.
    EXPECT_EQ(rowsOf(doc, "PESEL60010112345").size(), 0u);
    dialogs.clear();
    main->Zapisz1Click();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].kind, platform::ScriptedDialogs::Shown::Save);
    EXPECT_TRUE(main->bModified);

    // A failed import leaves the working file as it was.
    std::string before = readFile(tmpFile());
    writeFile(wel, "Dom;Jan;50010112345\nBROKEN\n");
    dialogs.clear();
    dialogs.queueAnswer(Answer::No);
    dialogs.queueFile(wel);
    main->Importuj1Click();
    EXPECT_TRUE(shown("Uszkodzony plik importu"));
    EXPECT_EQ(readFile(tmpFile()), before);
    EXPECT_FALSE(exists(tmpFile() + ".import"));
}

TEST_F(ChangesTest, ImportOfAnOlderTextDocumentThroughTheDocumentStore) {
    std::string wel = home.path("stary.wel");
    writeFile(wel, A("Plik danych zaświadczeń\n"
                     "<DANE WELMINEN DLA: Żółkiewska Łucja>\n"
                     "<DANE UCZNIA>\n"
                     "<Imie_DATA_EDIT>Łucja\n"
                     "<Nazwisko_DATA_EDIT>Żółkiewska\n"
                     "<PESEL_DATA_EDIT>90020254321\n"
                     "</DANE UCZNIA>\n"
                     "<WELMINENIE 3>\n"
                     "<ZMIENNA_Pole3_STR1_DATA_EDIT>ąćęłńóśźż\n"
                     "</WELMINENIE 3>\n"
                     "</KONIEC DANYCH WELMINEN>\n"));
    ImportProgress bar(FSQLImport);
    platform::setImportProgress(&bar);
    dialogs.queueFile(wel);
    main->Importuj1Click();
    platform::setImportProgress(nullptr);
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(treeTexts(), QStringList({Q("Żółkiewska Łucja")}));
    EXPECT_FALSE(FSQLImport->InfoLabel->text().isEmpty());
    EXPECT_EQ(main->StatusText(), "");
    EXPECT_TRUE(main->bModified);
    selectCert("Żółkiewska Łucja", 3);
    EXPECT_EQ(certs[2]->edit("ZMIENNA_Pole3_STR1_DATA_EDIT")->text(), Q("ąćęłńóśźż"));
}

TEST_F(ChangesTest, CommandsActOnTheSelectedLearnerAlsoWithTwinNames) {
    addLearner("Kowalski", "Jan", "11111111111");
    addLearner("Kowalski", "Jan", "22222222222");
    ASSERT_EQ(treeTexts(), QStringList({Q("Kowalski Jan"), Q("Kowalski Jan")}));
    QTreeWidgetItem* second = learnerNode("Kowalski Jan", 1);
    std::string secondTable = second->data(0, Qt::UserRole).toString().toStdString();
    std::string firstTable = learnerNode("Kowalski Jan", 0)->data(0, Qt::UserRole).toString().toStdString();

    // A keyboard move (current node change) loads the learner of that node.
    select(second->child(4));
    EXPECT_EQ(learner->edit("NumerPesel_DATA_EDIT")->text().toStdString(), secondTable.substr(5));
    EXPECT_TRUE(main->action("Edytujdokument1")->isEnabled());
    EXPECT_TRUE(main->action("Drukujwybranewiadectwo2")->isEnabled());

    // Edit learner: the form edits exactly that table.
    scripts.push_back([](StubForm&) { return false; });
    main->EdytujDaneUczniaToolButtonClick();
    EXPECT_EQ(editedTable, secondTable);

    // Delete drops only the selected learner's table.
    dialogs.queueAnswer(Answer::Yes);
    main->UsunUczniaToolButtonClick();
    EXPECT_TRUE(shown("Czy na pewno chcesz skasowa\xc4\x87 dane ucznia: \nKowalski Jan"));
    ASSERT_EQ(treeTexts(), QStringList({Q("Kowalski Jan")}));
    EXPECT_EQ(learnerNode("Kowalski Jan")->data(0, Qt::UserRole).toString().toStdString(), firstTable);
}

TEST_F(ChangesTest, EditCommandsShowTheSelectedLearnerEvenAfterAFailedLoad) {
    addLearner("Nowak", "Anna", "70010112345");
    addLearner("Lis", "Ola", "72010112345");
    select(learnerNode("Lis Ola"));
    auto renameTable = [this](const char* from, const char* to) {
        CppSQLite3DB db;
        db.OpenFile(tmpFile());
        db.ExecuteStatement(std::string("alter table `") + from + "` rename to `" + to + "`");
    };
    // Anna's table goes missing behind the list's back: her load fails and the forms hold nobody.
    renameTable("PESEL70010112345", "odlozona");
    dialogs.clear();
    selectCert("Nowak Anna", 2);
    EXPECT_TRUE(shown("Błąd podczas próby wczytania danych."));
    ASSERT_TRUE(learner->edit("Imie_DATA_EDIT")->text().isEmpty());
    size_t formsBefore = shownForms.size();
    dialogs.queueAnswer(Answer::No);  // the template question
    main->EdytujSwiadectwoToolButtonClick();
    main->EdytujDaneUczniaToolButtonClick();
    EXPECT_EQ(shownForms.size(), formsBefore);  // Ola's data is never shown under Anna's node
    EXPECT_EQ(rowsOf(tmpFile(), "PESEL72010112345")["DANE UCZNIA/Imie_DATA_EDIT"], "Ola");

    // With the table back, the command loads Anna before showing the form.
    renameTable("odlozona", "PESEL70010112345");
    QString seen;
    scripts.push_back([&seen](StubForm& f) {
        seen = f.edit("Imie_DATA_EDIT")->text();
        return false;
    });
    main->EdytujDaneUczniaToolButtonClick();
    EXPECT_EQ(seen, Q("Anna"));
}

TEST_F(ChangesTest, AFailedLearnerSaveSaysSoClosesTheBusyWindowAndKeepsTheTree) {
    addLearner("Nowak", "Anna", "70010112345");
    select(learnerNode("Nowak Anna"));
    std::string damaged(4096, 'x');
    writeFile(tmpFile(), damaged);
    dialogs.clear();
    learner->edit("Imie_DATA_EDIT")->setText(Q("Ewa"));
    EXPECT_FALSE(bFunSaveStudentData(main.get()));
    EXPECT_FALSE(FWait->isVisible());
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0].rfind(L"B\u0142\u0105d zapisu danych.\n\n", 0), 0u);
    EXPECT_GT(texts()[0].size(), std::wstring(L"B\u0142\u0105d zapisu danych.\n\n").size());
    EXPECT_EQ(dialogs.shown[0].caption, L"B\u0142\u0105d");
    EXPECT_EQ(readFile(tmpFile()), damaged);
    EXPECT_EQ(treeTexts(), QStringList({Q("Nowak Anna")}));
}

TEST_F(ChangesTest, MouseClickAndKeysLoadTheLearner) {
    addLearner("Nowak", "Anna", "70010112345");
    addLearner("Lis", "Ola", "72010112345");
    main->resize(900, 600);
    main->show();
    QTreeWidget* tree = main->TreeView;
    QTest::mouseClick(tree->viewport(), Qt::LeftButton, {}, tree->visualItemRect(learnerNode("Nowak Anna")).center());
    EXPECT_EQ(learner->edit("Imie_DATA_EDIT")->text(), Q("Anna"));
    QTest::keyClick(tree, Qt::Key_Up);
    EXPECT_EQ(learner->edit("Imie_DATA_EDIT")->text(), Q("Ola"));
    QTest::mouseClick(tree->viewport(), Qt::RightButton, {}, tree->visualItemRect(learnerNode("Nowak Anna")).center());
    EXPECT_EQ(learner->edit("Imie_DATA_EDIT")->text(), Q("Anna"));
    main->TreeViewPopupMenu->hide();
}

TEST_F(ChangesTest, UnknownLearnerWarnsAndNewEmptiesTheList) {
    addLearner("Nowak", "Anna", "70010112345");
    // The tree still shows a learner the list no longer holds.
    main->listStudents.clear();
    select(learnerNode("Nowak Anna"));
    main->EdytujDaneUczniaToolButtonClick();
    EXPECT_TRUE(shown("Nie wybrano ucznia z listy"));
    EXPECT_TRUE(shownForms.size() == 1u);  // only the add's learner form

    bFunRefreshStudentsList(main.get());
    dialogs.queueAnswer(Answer::No);
    main->NowyPlikToolButtonClick();
    EXPECT_TRUE(main->listStudents.empty());
    EXPECT_EQ(main->TreeView->topLevelItemCount(), 0);
    EXPECT_FALSE(exists(tmpFile()));
    EXPECT_TRUE(learner->edit("Nazwisko_DATA_EDIT")->text().isEmpty());
    EXPECT_FALSE(main->bModified);  // the old changes were given up: nothing is left to save
}

TEST_F(ChangesTest, CancelledTypingNeverReachesALaterSave) {
    addLearner("Nowak", "Anna", "70010112345");
    selectCert("Nowak Anna", 3);
    scripts.push_back([](StubForm& f) {
        f.edit("Imie_DATA_EDIT")->setText(Q("Zmieniona"));
        return false;  // cancel
    });
    main->EdytujDaneUczniaToolButtonClick();
    EXPECT_EQ(learner->edit("Imie_DATA_EDIT")->text(), Q("Anna"));
    EXPECT_EQ(main->iSelectedCert(), 2);

    scripts.push_back([](StubForm& f) {
        f.edit("ZMIENNA_Pole3_STR1_DATA_EDIT")->setText(Q("porzucone"));
        return false;
    });
    dialogs.queueAnswer(Answer::No);  // the template question
    main->EdytujSwiadectwoToolButtonClick();
    EXPECT_TRUE(certs[2]->edit("ZMIENNA_Pole3_STR1_DATA_EDIT")->text().isEmpty());
    // A later OK of another form stores none of it.
    selectCert("Nowak Anna", 4);
    scripts.push_back([](StubForm&) { return true; });
    dialogs.queueAnswer(Answer::No);
    main->EdytujSwiadectwoToolButtonClick();
    auto rows = rowsOf(tmpFile(), "PESEL70010112345");
    EXPECT_EQ(rows["DANE UCZNIA/Imie_DATA_EDIT"], "Anna");
    EXPECT_EQ(rows["WELMINENIE 3/ZMIENNA_Pole3_STR1_DATA_EDIT"], "");
}

TEST_F(ChangesTest, FileDialogsRememberOneNamePerPurpose) {
    std::string doc = home.path("a.sqwel");
    std::string calib = home.path("kal.sqset");
    dialogs.queueFile(doc);
    main->Zapiszjako1Click();
    dialogs.queueFile(calib);
    main->Eksportujustawieniakalibracji1Click();
    main->Zapiszjako1Click();            // cancelled
    main->Eksportujustawieniakalibracji1Click();  // cancelled
    std::vector<platform::FileDialogRequest> req;
    for (auto& s : dialogs.shown)
        if (s.kind == platform::ScriptedDialogs::Shown::Save) req.push_back(s.file);
    ASSERT_EQ(req.size(), 4u);
    EXPECT_EQ(req[0].fileName, L"nowy");
    EXPECT_EQ(req[0].defaultExt, L"sqwel");
    EXPECT_EQ(req[0].filter, L"Za\u015bwiadczenia(*.sqwel)|*.sqwel");
    EXPECT_EQ(req[1].fileName, L"wel_kalibracja");
    EXPECT_EQ(req[1].title, L"Zapisz plik kalibracji");
    // The remembered name is offered in the dialog's start folder.
    EXPECT_EQ(req[2].fileName, L"a.sqwel");
    EXPECT_EQ(req[3].fileName, L"kal.sqset");
    EXPECT_EQ(req[3].folder, home.root());
    EXPECT_EQ(readFile(calib), readFile(dataDir() + "/ustawienia/wel_kalibracja.sqset"));
    EXPECT_EQ(readFile(doc), "");  // nothing added yet: an empty document
}

TEST_F(ChangesTest, OpenKeepsTheDocumentsRightsAndSaveOntoAProtectedDocumentFails) {
    std::string doc = openDocument();
    std::string saved = readFile(doc);
    ASSERT_EQ(::chmod(doc.c_str(), 0444), 0);
    dialogs.queueFile(doc);
    main->OtworzPlikToolButtonClick();
    EXPECT_EQ(modeOf(doc), 0444);
    EXPECT_EQ(modeOf(tmpFile()), 0600);
    EXPECT_EQ(treeTexts().size(), 2);
    addLearner("Lis", "Ola", "72010112345");
    dialogs.clear();
    main->Zapisz1Click();
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_TRUE(shown("Dane nie zostały zapisane."));
    EXPECT_TRUE(shown("Kod błędu: 13"));
    EXPECT_EQ(readFile(doc), saved);
    EXPECT_TRUE(main->bModified);
    EXPECT_EQ(modeOf(doc), 0444);
    // Made writable again by its owner, the document is saved and keeps its rights.
    ASSERT_EQ(::chmod(doc.c_str(), 0640), 0);
    main->Zapisz1Click();
    EXPECT_EQ(readFile(doc), readFile(tmpFile()));
    EXPECT_EQ(modeOf(doc), 0640);
    EXPECT_FALSE(main->bModified);
}

TEST_F(ChangesTest, CalibrationImportRefusesAForeignFileAndExportCopies) {
    std::string calib = dataDir() + "/ustawienia/wel_kalibracja.sqset";
    std::string mine = readFile(calib);
    std::string foreign = home.path("obcy.sqset");
    writeFile(foreign, "to nie jest kalibracja");
    dialogs.queueFile(foreign);
    main->Importujustawieniakalibracji1Click();
    EXPECT_EQ(dialogs.shown[0].file.title, L"Wczytaj plik kalibracji");
    EXPECT_EQ(dialogs.shown[0].file.filter, L"Kalibracja(*.sqset)|*.sqset");
    EXPECT_EQ(texts().size(), 1u);
    EXPECT_EQ(readFile(calib), mine);
    // A real calibration file is taken.
    std::string exported = home.path("kopia.sqset");
    dialogs.queueFile(exported);
    main->Eksportujustawieniakalibracji1Click();
    dialogs.clear();
    dialogs.queueFile(exported);
    main->Importujustawieniakalibracji1Click();
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(readFile(calib), mine);
}

TEST_F(ChangesTest, SaveOverwritesOnlyAfterTheQuestion) {
    std::string doc = openDocument();
    std::string saved = readFile(doc);
    addLearner("Lis", "Ola", "72010112345");
    dialogs.queueFile(doc);
    dialogs.queueAnswer(Answer::No);
    main->Zapiszjako1Click();
    EXPECT_TRUE(shown("Wybrany plik już istnieje.\nCzy chcesz zastąpić istniejący plik ?"));
    EXPECT_EQ(readFile(doc), saved);
    dialogs.queueFile(doc);
    dialogs.queueAnswer(Answer::Yes);
    main->Zapiszjako1Click();
    EXPECT_EQ(readFile(doc), readFile(tmpFile()));
}

TEST_F(ChangesTest, TheWorkingFileIsNeverOpenedOrSavedOntoAsADocument) {
    openDocument();
    addLearner("Lis", "Ola", "72010112345");
    std::string work = readFile(tmpFile());
    dialogs.clear();
    dialogs.queueFile(tmpFile());
    main->Zapiszjako1Click();
    EXPECT_TRUE(shown("Wybrany plik jest plikiem roboczym programu:"));
    dialogs.clear();
    dialogs.queueAnswer(Answer::No);  // save changes?
    dialogs.queueFile(tmpFile());
    main->OtworzPlikToolButtonClick();
    EXPECT_TRUE(shown("Wybrany plik jest plikiem roboczym programu:"));
    EXPECT_EQ(readFile(tmpFile()), work);
    EXPECT_EQ(treeTexts().size(), 3);
}

TEST_F(ChangesTest, LearnerTableExistenceIgnoresLetterCase) {
    addLearner("Nowak", "Anna", "7001AB");
    classFunction& f = main->objFunction;
    EXPECT_EQ(f.iFunCheckIsStudentExists(tmpFile(), "PESEL7001ab", false), 1);
    EXPECT_EQ(f.iFunCheckIsStudentExists(tmpFile(), "pesel7001AB", false), 1);
    EXPECT_EQ(f.iFunCheckIsStudentExists(tmpFile(), "PESEL7001AC", false), 0);
}

TEST_F(ChangesTest, CrashLeftoverGoesToTheBackupFolderAndTheNextStartSaysSo) {
    writeFile(tmpFile(), "praca sprzed awarii");
    makeWindow();
    dialogs.clear();
    ASSERT_TRUE(start());
    EXPECT_FALSE(exists(tmpFile()));
    std::vector<std::string> found;
    for (auto& e : std::filesystem::directory_iterator(dataDir() + "/backup")) found.push_back(e.path().string());
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(readFile(found[0]), "praca sprzed awarii");
    std::string name = found[0].substr(found[0].find_last_of('/') + 1);
    EXPECT_EQ(name.size(), std::string("YYYY-MM-DD_HHMMSS_awaria.sqwel").size()) << name;
    EXPECT_EQ(name.substr(17), "_awaria.sqwel");
    ASSERT_EQ(texts().size(), 1u);
    // The program cannot know whether anything was left unsaved: it says
    // only that the interrupted session's working file is kept.
    EXPECT_EQ(texts()[0].rfind(W("Poprzednia praca z programem nie została poprawnie zakończona.\n"
                                 "Plik roboczy przerwanej sesji wraz z ewentualnymi niezapisanymi zmianami został "
                                 "zachowany w kopii zapasowej:\n\n") +
                                   textcodec::utf8ToWide(name) + W("\n\nw katalogu:\n") +
                                   textcodec::utf8ToWide(dataDir() + "/backup") + W("\n\nAby go odzyskać, wybierz"),
                               0),
              0u)
        << textcodec::wideToUtf8(texts()[0]);
    EXPECT_FALSE(shown("Niezapisane zmiany zostały zachowane"));
}

TEST_F(ChangesTest, SecondInstanceIsRefusedWhileTheFirstRuns) {
    app::InstanceLock first;
    ASSERT_TRUE(first.acquire(dataDir()));
    {
        app::InstanceLock second;
        EXPECT_FALSE(second.acquire(dataDir()));
    }
    app::InstanceLock* again = new app::InstanceLock;
    EXPECT_FALSE(again->acquire(dataDir()));
    delete again;
}

TEST_F(ChangesTest, FailedStartUpClosesWithoutQuestions) {
    makeWindow();
    main->strProgramDir = home.path("nothing_here");
    dialogs.clear();
    EXPECT_FALSE(start());
    EXPECT_TRUE(main->bCloseWithoutAsking);
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, L"B\u0142\u0105d");
    EXPECT_TRUE(main->FormClose());
    EXPECT_EQ(texts().size(), 1u);
}

TEST_F(ChangesTest, CloseAfterAFailedSaveSaysSoBeforeAsking) {
    addLearner("Nowak", "Anna", "70010112345");
    dialogs.clear();
    dialogs.queueAnswer(Answer::Yes);  // save? -> the name dialog is cancelled
    dialogs.queueAnswer(Answer::Ok);
    dialogs.queueAnswer(Answer::No);   // end work? no
    EXPECT_FALSE(main->FormClose());
    auto t = texts();
    ASSERT_EQ(t.size(), 3u);
    EXPECT_EQ(t[1], L"Zmiany nie zosta\u0142y zapisane.");
    EXPECT_EQ(t[2], L"Czy na pewno chcesz zako\u0144czy\u0107 prac\u0119 ?");
    EXPECT_TRUE(main->bModified);
}

TEST_F(ChangesTest, NormalEndRemovesTheWorkingFileAnUnsavedEndKeepsItInTheBackupAndSaysWhere) {
    auto backups = [this] {
        int n = 0;
        for (auto& e : std::filesystem::directory_iterator(dataDir() + "/backup")) n += e.is_regular_file();
        return n;
    };
    // Changes declined at the end: nothing is left for the next start to rescue.
    addLearner("Nowak", "Anna", "70010112345");
    dialogs.queueAnswer(Answer::No);   // save changes?
    dialogs.queueAnswer(Answer::Yes);  // end work?
    EXPECT_TRUE(main->FormClose());
    EXPECT_FALSE(exists(tmpFile()));
    makeWindow();
    ASSERT_TRUE(start());
    EXPECT_EQ(backups(), 0);

    // A save that did not happen: the end keeps the changes in the backup
    // folder and says where; the next start has nothing to call a crash.
    addLearner("Lis", "Ola", "72010112345");
    std::string work = readFile(tmpFile());
    dialogs.clear();
    EXPECT_TRUE(endWithUnsavedChanges());
    EXPECT_FALSE(exists(tmpFile()));
    std::vector<std::string> kept;
    for (auto& e : std::filesystem::directory_iterator(dataDir() + "/backup")) kept.push_back(e.path().string());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readFile(kept[0]), work);
    std::string name = kept[0].substr(kept[0].find_last_of('/') + 1);
    EXPECT_EQ(name.substr(17), "_niezapisane.sqwel");
    auto t = texts();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_EQ(t[2], L"Czy na pewno chcesz zako\u0144czy\u0107 prac\u0119 ?");
    EXPECT_EQ(t[3].rfind(L"Niezapisane zmiany zosta\u0142y zachowane w kopii zapasowej:\n\n" + textcodec::utf8ToWide(name), 0),
              0u)
        << textcodec::wideToUtf8(t[3]);
    makeWindow();
    dialogs.clear();
    ASSERT_TRUE(start());
    EXPECT_TRUE(texts().empty());
    EXPECT_EQ(backups(), 1);

    // The move into the backup folder fails: nothing is lost, the working
    // file waits under a name of its own and the user is told so, with the
    // cause in words.
    ASSERT_TRUE(std::filesystem::remove_all(dataDir() + "/backup"));
    writeFile(dataDir() + "/backup", "not a folder");
    addLearner("Mak", "Ewa", "74010112345");
    work = readFile(tmpFile());
    dialogs.clear();
    EXPECT_TRUE(endWithUnsavedChanges());
    std::string aside = dataDir() + "/data_tmp.niezapisane.sqtmp";
    EXPECT_FALSE(exists(tmpFile()));
    EXPECT_EQ(readFile(aside), work);
    t = texts();
    ASSERT_EQ(t.size(), 4u);
    EXPECT_NE(t[3].find(W("Kod błędu: 17\nOpis błędu: w tym miejscu jest plik, który nie jest katalogiem")),
              std::wstring::npos)
        << textcodec::wideToUtf8(t[3]);
    EXPECT_NE(t[3].find(W("Niezapisane zmiany pozostają w pliku:\n") + textcodec::utf8ToWide(aside)),
              std::wstring::npos)
        << textcodec::wideToUtf8(t[3]);
    // The next start keeps it as the unsaved end it was.
    ::unlink((dataDir() + "/backup").c_str());
    makeWindow();
    dialogs.clear();
    ASSERT_TRUE(start());
    EXPECT_FALSE(exists(aside));
    kept.clear();
    for (auto& e : std::filesystem::directory_iterator(dataDir() + "/backup")) kept.push_back(e.path().string());
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(readFile(kept[0]), work);
    name = kept[0].substr(kept[0].find_last_of('/') + 1);
    EXPECT_EQ(name.substr(17), "_niezapisane.sqwel");
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_EQ(texts()[0].rfind(W("Niezapisane zmiany zostały zachowane w kopii zapasowej:\n\n") + textcodec::utf8ToWide(name), 0),
              0u)
        << textcodec::wideToUtf8(texts()[0]);
    dialogs.clear();

    // Answering No at the end keeps everything as it was.
    addLearner("Dom", "Jan", "73010112345");
    dialogs.queueAnswer(Answer::No);  // save changes?
    dialogs.queueAnswer(Answer::No);  // end work?
    EXPECT_FALSE(main->FormClose());
    EXPECT_TRUE(exists(tmpFile()));
}

// Only an explicit "Nie" to the save question goes on without saving: any
// other answer stops New, Open and Import, and the end keeps the changes as
// unsaved. With the real box, Escape and the window's close answer nothing.
TEST_F(ChangesTest, OnlyAnExplicitNieToTheSaveQuestionGoesOnWithoutSaving) {
    app::setDocumentStore(&store);
    std::string doc = openDocument();
    std::string wel = home.path("stary.wel");
    writeFile(wel, "Zieli\xf1ski;Adam;60010112345\n");
    addLearner("Lis", "Ola", "72010112345");
    const std::string work = readFile(tmpFile());
    const QStringList tree = treeTexts();
    using T = TFGlowna;
    const struct {
        const char* what;
        void (TFGlowna::*command)();
    } commands[] = {{"Nowy plik", &T::NowyPlikToolButtonClick},
                    {"Otwórz", &T::OtworzPlikToolButtonClick},
                    {"Importuj", &T::Importuj1Click}};
    for (const auto& c : commands) {
        SCOPED_TRACE(c.what);
        dialogs.clear();
        dialogs.queueAnswer(Answer::Cancel);
        dialogs.queueFile(c.command == &T::Importuj1Click ? wel : doc);
        (main.get()->*c.command)();
        ASSERT_EQ(dialogs.shown.size(), 1u);
        EXPECT_EQ(texts(), std::vector<std::wstring>{W("Czy chcesz zapisać zmiany ?")});
        EXPECT_EQ(readFile(tmpFile()), work);
        EXPECT_EQ(treeTexts(), tree);
        EXPECT_EQ(main->StatusText().toStdString(), doc);
        EXPECT_TRUE(main->bModified);
    }

    // The real question: Escape and a close from the window manager leave
    // it open and the working file as it was; "Nie" then goes on.
    platform::QtDialogs real;
    platform::setDialogs(&real);
    bool openAfterEscape = false, openAfterClose = false;
    std::string whileAsked;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        QTest::keyClick(box, Qt::Key_Escape);
        QApplication::processEvents();
        openAfterEscape = box->isVisible();
        QCloseEvent close;
        QApplication::sendEvent(box->windowHandle(), &close);
        QApplication::processEvents();
        openAfterClose = box->isVisible();
        whileAsked = readFile(tmpFile());
        box->button(QMessageBox::No)->click();
    });
    main->NowyPlikToolButtonClick();
    platform::setDialogs(&dialogs);
    EXPECT_TRUE(openAfterEscape);
    EXPECT_TRUE(openAfterClose);
    EXPECT_EQ(whileAsked, work);
    EXPECT_EQ(treeTexts(), QStringList());
    EXPECT_FALSE(main->bModified);

    // The end answered neither: the changes are kept as unsaved ones.
    addLearner("Mak", "Ewa", "74010112345");
    const std::string last = readFile(tmpFile());
    dialogs.clear();
    dialogs.queueAnswer(Answer::Cancel);  // save changes?
    dialogs.queueAnswer(Answer::Ok);      // not saved
    dialogs.queueAnswer(Answer::Yes);     // end work?
    EXPECT_TRUE(main->FormClose());
    EXPECT_EQ(texts()[1], W("Zmiany nie zostały zapisane."));
    EXPECT_FALSE(exists(tmpFile()));
    std::vector<std::string> kept = folderEntries(dataDir() + "/backup");
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].substr(17), "_niezapisane.sqwel");
    EXPECT_EQ(readFile(dataDir() + "/backup/" + kept[0]), last);
}

TEST_F(ChangesTest, CommandLineTextIsOnePathTakenWhole) {
    std::string doc = openDocument();
    std::string folder = home.path("folder.sqwel");
    ::mkdir(folder.c_str(), 0700);
    struct Case {
        QStringList args;
        QString status;  // after the open ("-" unchanged)
    } cases[] = {
        {{"welminenia"}, "-"},
        {{"welminenia", "a.sq"}, "-"},
        {{"welminenia", QString::fromStdString("\"" + doc + "\"")}, ""},
        {{"welminenia", QString::fromStdString(folder)}, ""},
        {{"welminenia", QString::fromStdString(doc), QString::fromStdString(doc)}, ""},
        {{"welminenia", QString::fromStdString(doc)}, QString::fromStdString(doc)},
    };
    for (auto& c : cases) {
        main->SetStatusText("-");
        app::openCommandLine(main.get(), app::commandLineText(c.args));
        EXPECT_EQ(main->StatusText(), c.status) << c.args.join(' ').toStdString();
    }
    EXPECT_EQ(treeTexts().size(), 2);
}

}  // namespace

namespace {

// What the list and the tree show: nodes with their tables, the list's
// records, and the selection, expansion and scrolling a rebuild resets.
struct TreeState {
    std::vector<std::pair<QString, QByteArray>> nodes;
    std::vector<std::pair<std::string, std::string>> list;
    bool current, selected, expanded;
    int scroll;
    bool operator==(const TreeState& o) const {
        return nodes == o.nodes && list == o.list && current == o.current && selected == o.selected &&
               expanded == o.expanded && scroll == o.scroll;
    }
};

std::ostream& operator<<(std::ostream& out, const TreeState& s) {
    for (auto& n : s.nodes) out << n.first.toStdString() << " [" << n.second.toStdString() << "] ";
    out << "| list:";
    for (auto& e : s.list) out << " " << e.first << " [" << e.second << "]";
    return out << " | current " << s.current << " selected " << s.selected << " expanded " << s.expanded
               << " scroll " << s.scroll;
}

}  // namespace

TEST_F(ChangesTest, ASaveLeavesTheTreeAsAFullReadOfTheFileWould) {
    auto state = [this] {
        TreeState s{};
        QTreeWidget* tree = main->TreeView;
        for (int i = 0; i < tree->topLevelItemCount(); ++i) {
            QTreeWidgetItem* n = tree->topLevelItem(i);
            s.nodes.push_back({n->text(0), n->data(0, Qt::UserRole).toByteArray()});
            s.expanded = s.expanded || n->isExpanded();
            EXPECT_EQ(n->childCount(), 9);
        }
        for (auto& e : main->listStudents) s.list.push_back({e.display, e.table});
        s.current = tree->currentItem() != nullptr;
        s.selected = !tree->selectedItems().isEmpty();
        s.scroll = tree->verticalScrollBar()->value();
        return s;
    };
    // Every save, whichever command made it, is checked against a full read
    // of the working file right after it.
    int compared = 0;
    forms::saveStudentData = [&] {
        bool ok = bFunSaveStudentData(main.get());
        if (ok) {
            TreeState saved = state();
            bFunRefreshStudentsList(main.get());
            EXPECT_EQ(saved, state()) << "save " << compared;
            ++compared;
        }
        return ok;
    };
    main->resize(400, 300);
    main->show();

    // New learners take their sorted places; equal keys and equal names keep
    // the file's order.
    for (auto l : std::vector<std::array<const char*, 3>>{{"Żak", "Ewa", "1"},
                                                          {"Zając", "Jan", "2"},
                                                          {"Źdźbło", "Ola", "3"},
                                                          {"Łoś", "Adam", "4"},
                                                          {"Los", "Adam", "5"},
                                                          {"Kowalski", "Jan", "6"},
                                                          {"Kowalski", "Jan", "7"},
                                                          {"Müller", "Hans", "8"},
                                                          {"Mżyk", "Jan", "9"},
                                                          {"de Vries", "Jan", "10"},
                                                          {"Dec", "Anna", "11"}})
        addLearner(l[0], l[1], l[2]);
    for (int i = 0; i < 20; ++i) addLearner("Nowak", ("Jan" + std::to_string(i)).c_str(), ("n" + std::to_string(i)).c_str());
    EXPECT_EQ(treeTexts().mid(0, 4), QStringList({Q("de Vries Jan"), Q("Dec Anna"), Q("Kowalski Jan"), Q("Kowalski Jan")}));

    // A renamed learner moves; a new number replaces the old table; expanded,
    // selected and scrolled nodes are reset as a rebuild resets them.
    learnerNode("Żak Ewa")->setExpanded(true);
    main->TreeView->verticalScrollBar()->setValue(main->TreeView->verticalScrollBar()->maximum());
    selectCert("Łoś Adam", 2);
    typeLearner("Abacki", "Adam", "4");
    main->EdytujDaneUczniaToolButtonClick();
    EXPECT_EQ(treeTexts()[0], Q("Abacki Adam"));
    select(learnerNode("Los Adam"));
    typeLearner("Los", "Adam", "55");
    main->EdytujDaneUczniaToolButtonClick();
    // The number of another learner, in other letter case: that learner's table is replaced.
    select(learnerNode("Nowak Jan3"));
    typeLearner("Nowak", "Jan3", "N5");
    main->EdytujDaneUczniaToolButtonClick();
    EXPECT_EQ(learnerNode("Nowak Jan5"), nullptr);

    // A certificate form's OK keeps the table and rewrites the learner.
    selectCert("Kowalski Jan", 4, 1);
    dialogs.queueAnswer(Answer::No);  // the template question
    scripts.push_back([](StubForm& f) {
        f.edit("ZMIENNA_Pole4_STR1_DATA_EDIT")->setText(Q("zmiana"));
        return true;
    });
    main->EdytujSwiadectwoToolButtonClick();

    // A table written behind the list's back: the save reads the file whole.
    {
        CppSQLite3DB db;
        db.OpenFile(tmpFile());
        db.ExecuteStatement("create table `PESEL99`(id TEXT, comp_name TEXT, value TEXT)");
        db.ExecuteStatement("insert into `PESEL99` values('DANE UCZNIA', 'Nazwisko_DATA_EDIT', 'Obcy')");
    }
    addLearner("Wiśniewska", "Ola", "12");
    EXPECT_TRUE(learnerNode("Obcy ") != nullptr);

    EXPECT_EQ(compared, 36);
    EXPECT_FALSE(shown("Błąd"));
}
