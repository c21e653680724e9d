// The main road through the main window, and its start-up.

#include <QAction>
#include <QCheckBox>
#include <QAbstractButton>
#include <QMessageBox>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>
#include <QWheelEvent>
#include <QLabel>
#include <QProgressBar>
#include <QToolButton>

#include "MainWinFixture.h"
#include "forms/DaneUczniaUnit.h"
#include "forms/Wel1Unit.h"
#include "forms/Wel9Unit.h"
#include "maintenance/AktualizacjaUnit.h"
#include "maintenance/OProgramieUnit.h"
#include "render/Drukowanie.h"
#include "render/Kalibracja.h"

using namespace mwtest;
using namespace testenv;
using platform::Answer;

namespace {

const char* const kNotice = "Nastąpiła zmiana w plikach przechowujących dane.";

// The first start installs the data folder for its owner alone and shows exactly one dialog, the
// notice, as a warning; a second start over the same data home shows nothing and sets the option
// boxes from the stored settings.
TEST_F(MainWindowTest, StartUpInstallsDataFolderShowsCaptionAndNoticeOnce) {
    ASSERT_TRUE(start());
    EXPECT_EQ(modeOf(dataDir()), 0700);
    EXPECT_TRUE(exists(dataDir() + "/ustawienia/ustawienia.sqset"));
    EXPECT_EQ(main->windowTitle(), Q("Drukowanie zaświadczeń, wersja: 1.2.4"));
    // Asserted rather than expected so that dialogs.shown[0] below is only read when the notice is
    // there.
    ASSERT_EQ(texts().size(), 1u);
    EXPECT_TRUE(shown(kNotice));
    EXPECT_EQ(dialogs.shown[0].caption, L"");
    EXPECT_EQ(dialogs.shown[0].icon, platform::Icon::Warning);
    EXPECT_EQ(main->StatusText(), "");

    // A second start: no notice; the option boxes follow their settings.
    ASSERT_TRUE(fn.bFunSqlSettingWriteValue("word_wrap", 1));
    // Cleared before the second start so that texts() holds only what that start shows.
    dialogs.clear();
    // A fresh main window over the same data home, so start() finds the folder and settings
    // already installed.
    makeWindow();
    ASSERT_TRUE(start());
    EXPECT_TRUE(texts().empty());
    EXPECT_TRUE(main->cbWordWrap->isChecked());
    EXPECT_FALSE(main->cbStrikeEmptyFields->isChecked());
    EXPECT_FALSE(main->cbPrintWithoutDots->isChecked());
    // Starts at -1 so that a read which leaves it untouched fails the check below.
    int v = -1;
    ASSERT_TRUE(fn.bFunSqlGetSettingsValue("word_wrap", &v));
    EXPECT_EQ(v, 1);
    // An option box stores its state when it changes.
    main->cbPrintWithoutDots->setChecked(true);
    // Read straight after setChecked: the setting is written on the change itself, with no save
    // step between.
    ASSERT_TRUE(fn.bFunSqlGetSettingsValue("print_without_dots", &v));
    EXPECT_EQ(v, 1);
}

// Backdating each file first means a rewrite at the second start would give it a new stamp even if
// its bytes came out the same, so the stamp check catches a rewrite that the content check would
// miss.
TEST_F(MainWindowTest, AnUnchangedStartRewritesNeitherTheCalibrationNorTheInstalledPicture) {
    ASSERT_TRUE(start());
    const std::string calibration = dataDir() + "/ustawienia/wel_kalibracja.sqset";
    const std::string picture = dataDir() + "/grafika/wel1_prw.bmp";
    // The staged copy is the picture as shipped, the reference for both the first install and the
    // restore below.
    const std::string shipped = readFile(stagedFile("grafika/wel1_prw.bmp"));
    ASSERT_EQ(readFile(picture), shipped);
    std::vector<std::pair<std::string, std::string>> before;
    std::vector<FileStamp> stamps;
    for (const std::string& f : {calibration, picture}) {
        backdate(f);
        before.emplace_back(f, readFile(f));
        stamps.push_back(stampOf(f));
    }
    dialogs.clear();
    makeWindow();
    ASSERT_TRUE(start());
    EXPECT_TRUE(texts().empty());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(readFile(before[i].first), before[i].second) << before[i].first;
        EXPECT_TRUE(stampOf(before[i].first) == stamps[i]) << before[i].first;
    }

    // The picture is still the program's: a changed one is put back at the next start.
    writeFile(picture, "zmieniony obraz");
    // After the picture is overwritten, the next start replaces it with the shipped bytes and mode
    // 0600.
    makeWindow();
    ASSERT_TRUE(start());
    EXPECT_EQ(readFile(picture), shipped);
    EXPECT_EQ(modeOf(picture), 0600);
}

// remove('&') strips the keyboard mnemonic marker, which a translation may put anywhere in the
// caption.
TEST(QtTexts, StandardButtonsReadPolish) {
    qapp();
    // Asserted because the captions below read Polish only once the translations are loaded.
    ASSERT_TRUE(app::installQtTranslations());
    QMessageBox box;
    box.setStandardButtons(QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    EXPECT_EQ(box.button(QMessageBox::Yes)->text().remove('&'), Q("Tak"));
    EXPECT_EQ(box.button(QMessageBox::No)->text().remove('&'), Q("Nie"));
    EXPECT_EQ(box.button(QMessageBox::Cancel)->text().remove('&'), Q("Anuluj"));
}

// Each command and tool button is found by its object name and checked for its caption or hint and
// whether it is enabled; the names in the tables are taken as they stand.
TEST_F(MainWindowTest, CommandSurfaceNamesCaptionsAndDisabledSubsystems) {
    ASSERT_TRUE(start());
    struct {
        const char* name;
        const char* caption;
        bool enabled;
    } items[] = {
        {"Nowyplikwiadectw1", "Nowy plik", true},
        {"Otwrzplikzwiadectwami1", "Otwórz plik", true},
        {"Importuj1", "Importuj", true},
        {"Otwrzplikkopiizapasowej1", "Otwórz plik kopii zapasowej", true},
        {"Zapisz1", "Zapisz", true},
        {"Zapiszjako1", "Zapisz jako", true},
        {"Szablondanychszkoy1", "Szablon danych szkoły", true},
        {"Koniec1", "Koniec", true},
        {"Dodajnowegoucznia1", "Dodaj nowego słuchacza", true},
        {"Edytujdanewybranegoucznia1", "Edytuj dane wybranego słuchacza", true},
        {"Usuwybranegoucznia1", "Usuń wybranego słuchacza", true},
        {"Edytujwybranewiadectwodokument1", "Edytuj wybrane świadectwo / dokument", true},
        {"Drukujwybranewiadectwo1", "Drukuj wybrane świadectwo", true},
        {"Formatowaniewiadectwapodstawowe1", "Formatowanie podstawowe ( tylko zmienne )", true},
        {"Ustawieniaczcionki1", "Formatowanie zaawansowane ( wszystkie obiekty )", true},
        {"Eksportujustawieniakalibracji1", "Eksportuj ustawienia kalibracji", true},
        {"Importujustawieniakalibracji1", "Importuj ustawienia kalibracji", true},
        {"Oprogramie1", "O programie", true},
        {"Sprawdczyjestnowawersja1", "Sprawdź czy jest nowa wersja", false},
        {"Instrukcjaobsugi1", "Instrukcja obsługi", true},
        {"Wylijwiadomo1", "Wyślij wiadomość", false},  // no address in the shipped settings
        {"Logiprogramu1", "Logi programu", true},
        {"Kronoblat1", "Kronoblat", false},
        {"Dodajucznia1", "Dodaj słuchacza", true},
        {"Edytujdaneucznia1", "Edytuj dane słuchacza", false},
        {"Usudaneucznia1", "Usuń dane słuchacza", false},
        {"Edytujdokument1", "Edytuj wybrane świadectwo", false},
        {"Drukujwybranewiadectwo2", "Drukuj wybrane świadectwo", false},
    };
    // ASSERT_NE stops at a missing action before it is dereferenced; streaming the name shows
    // which row failed.
    for (auto& i : items) {
        QAction* a = main->action(i.name);
        ASSERT_NE(a, nullptr) << i.name;
        EXPECT_EQ(a->text(), Q(i.caption)) << i.name;
        EXPECT_EQ(a->isEnabled(), i.enabled) << i.name;
    }
    struct {
        const char* name;
        const char* hint;
        bool enabled;
    } buttons[] = {
        {"NowyPlikToolButton", "Nowy plik świadectw", true},
        {"OtworzPlikToolButton", "Otwórz plik z świadectwami", true},
        {"SaveButton", "Zapisz", true},
        {"ToolButton11", "Szablon danych szkoły", true},
        {"DodajUczniaToolButton", "Dodaj nowego słuchacza", true},
        {"EdytujDaneUczniaToolButton", "Edytuj dane wybranego słuchacza", true},
        {"UsunUczniaToolButton", "Usuń dane wybranego słuchacza", true},
        {"EdytujSwiadectwoToolButton", "Edytuj wybrane świadectwo / dokument", true},
        {"DrukujToolButton", "Drukuj świadectwo / dokument", true},
        {"PomocToolButton", "Pomoc", true},
        {"KontaktButton", "Wyślij wiadomość", false},
    };
    for (auto& b : buttons) {
        QToolButton* t = main->toolButton(b.name);
        ASSERT_NE(t, nullptr) << b.name;
        EXPECT_EQ(t->toolTip(), Q(b.hint)) << b.name;
        EXPECT_EQ(t->isEnabled(), b.enabled) << b.name;
    }
    EXPECT_EQ(main->cbStrikeEmptyFields->text(), Q("Wykreskuj puste pola"));
    EXPECT_EQ(main->cbPrintWithoutDots->text(), Q("Wydruk bez kropek"));
    EXPECT_EQ(main->cbWordWrap->text(), Q("Ogranicz pola tekstowe"));

    // Only a web page address in the settings turns its command on.
    ASSERT_TRUE(fn.bFunSqlSettingWriteValue("contact_page_url", std::string("file:///usr/bin/xterm")));
    // The command is enabled again only when vFunEnableAddressCommands reads the setting: a file
    // address leaves it off, a https page turns on both the menu command and the tool button, and
    // Kronoblat stays off either way.
    main->vFunEnableAddressCommands();
    EXPECT_FALSE(main->action("Wylijwiadomo1")->isEnabled());
    ASSERT_TRUE(fn.bFunSqlSettingWriteValue("contact_page_url", std::string("https://example.org/kontakt")));
    main->vFunEnableAddressCommands();
    EXPECT_TRUE(main->action("Wylijwiadomo1")->isEnabled());
    EXPECT_TRUE(main->toolButton("KontaktButton")->isEnabled());
    EXPECT_FALSE(main->action("Kronoblat1")->isEnabled());
}

// One session through the window: a new document with two learners, one certificate edited, save
// as, close, a restart that opens the document from the command line, a learner edited and saved
// in place.
TEST_F(MainWindowTest, MainRoad) {
    ASSERT_TRUE(start());
    dialogs.clear();
    std::string doc = home.path("grupa.sqwel");

    // New document, two learners.
    main->NowyPlikToolButtonClick();
    EXPECT_TRUE(texts().empty());  // nothing modified yet: no question
    addLearner("Żak", "Ewa", "80010112345");
    addLearner("Zając", "Jan", "81020223456");
    // The tree sorts by the folded key: Zając folds to ZAJAC and Żak to ZAK, and J before K puts
    // Zając first.
    EXPECT_EQ(treeTexts(), QStringList({Q("Zając Jan"), Q("Żak Ewa")}));
    EXPECT_TRUE(main->bModified);

    // Edit certificate 2 of Żak Ewa (the template question first: answer No).
    selectCert("Żak Ewa", 2);
    EXPECT_EQ(learner->edit("Imie_DATA_EDIT")->text(), Q("Ewa"));
    // Queued before the click: the scripted dialogs answer in order, and the template question
    // comes before the form opens.
    dialogs.queueAnswer(Answer::No);
    // The script runs when the form is shown and fills the field as the user would.
    scripts.push_back([](StubForm& f) {
        f.edit("ZMIENNA_Pole2_STR1_DATA_EDIT")->setText(Q("Kurs spawania łukowego"));
        return true;
    });
    main->EdytujSwiadectwoToolButtonClick();
    EXPECT_TRUE(shown("Szablon danych szkoły nie został jeszcze utworzony."));
    EXPECT_EQ(shownForms.back(), "wel2");
    // The same node is selected again and the learner loaded from the working file.
    EXPECT_EQ(main->iSelectedCert(), 1);
    // The learner's table is named "PESEL" followed by the learner's number.
    EXPECT_EQ(main->strSelectedTable(), "PESEL80010112345");
    EXPECT_EQ(certs[1]->edit("ZMIENNA_Pole2_STR1_DATA_EDIT")->text(), Q("Kurs spawania łukowego"));

    // Save as; nothing is left unsaved, so close asks the exit question only.
    dialogs.clear();
    dialogs.queueFile(doc);
    main->Zapiszjako1Click();
    // The file dialog is the only one: with nothing modified after the save there is no save
    // question.
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].file.defaultExt, L"sqwel");
    EXPECT_EQ(dialogs.shown[0].file.fileName, L"nowy");
    EXPECT_EQ(main->StatusText(), QString::fromStdString(doc));
    EXPECT_FALSE(main->bModified);
    // Queued for the exit question; FormClose returning true means the window may close.
    dialogs.queueAnswer(Answer::Yes);  // end work?
    EXPECT_TRUE(main->FormClose());
    EXPECT_EQ(texts(), (std::vector<std::wstring>{L"Czy na pewno chcesz zako\u0144czy\u0107 prac\u0119 ?"}));

    // Start again with the document on the command line.
    dialogs.clear();
    makeWindow();
    ASSERT_TRUE(start());
    // This learner is written to the new start's working file; opening the document replaces that
    // list, so the tree and the document hold the first two only.
    addLearner("Źdźbło", "Ola", "82030334567");  // a third learner goes to the new working file only
    ASSERT_TRUE(app::openCommandLine(main.get(), QString::fromStdString(doc)));
    EXPECT_EQ(main->StatusText(), QString::fromStdString(doc));
    EXPECT_EQ(treeTexts(), QStringList({Q("Zając Jan"), Q("Żak Ewa")}));

    // Load a learner, edit it, save in place.
    select(learnerNode("Zając Jan"));
    EXPECT_EQ(learner->edit("NumerPesel_DATA_EDIT")->text(), Q("81020223456"));
    // The certificate text typed for Żak Ewa does not appear in Zając Jan's form once his data is
    // loaded.
    EXPECT_TRUE(certs[1]->edit("ZMIENNA_Pole2_STR1_DATA_EDIT")->text().isEmpty());
    scripts.push_back([](StubForm& f) {
        f.edit("Imie_DATA_EDIT")->setText(Q("Janusz"));
        return true;
    });
    main->EdytujDaneUczniaToolButtonClick();
    EXPECT_TRUE(editMode);
    EXPECT_EQ(editedTable, "PESEL81020223456");
    EXPECT_EQ(treeTexts(), QStringList({Q("Zając Janusz"), Q("Żak Ewa")}));
    // No file is queued: saving in place writes to the document's path without a dialog.
    main->Zapisz1Click();
    EXPECT_FALSE(main->bModified);
    // Rows are keyed "section/field".
    auto rows = rowsOf(doc, "PESEL81020223456");
    EXPECT_EQ(rows["DANE UCZNIA/Imie_DATA_EDIT"], A("Janusz"));
    EXPECT_EQ(rowsOf(doc, "PESEL80010112345")["WELMINENIE 2/ZMIENNA_Pole2_STR1_DATA_EDIT"],
              A("Kurs spawania łukowego"));
    // Every learner is written whole: the learner's rows and all nine forms' rows.
    EXPECT_EQ(rows.size(), 3u + 9u);
    // The learner added before the document was opened never reached it.
    EXPECT_EQ(rowsOf(doc, "PESEL82030334567").size(), 0u);
}

// Pages taller than the 700-pixel window give the scroll areas a range; one notch of -120 scrolls
// 120 down, and +240 from there would be -120, held at 0 by the scroll bar's minimum.
TEST_F(MainWindowTest, WheelMovesBothPreviewPagesTogether) {
    QPixmap page(883, 2000);
    page.fill(Qt::white);
    for (QLabel* image : {main->Image1, main->Image2}) {
        image->setPixmap(page);
        image->resize(page.size());
    }
    main->resize(1000, 700);
    // Shown and events processed so the scroll areas are laid out and have a range before the
    // wheel is turned.
    main->show();
    QCoreApplication::processEvents();
    main->PageControl->setCurrentIndex(0);
    main->FormMouseWheel(-120);  // one notch towards the user
    EXPECT_EQ(main->ScrollBox1->verticalScrollBar()->value(), 120);
    main->PageControl->setCurrentIndex(1);  // page 2 shows the same position
    QCoreApplication::processEvents();
    // The hidden page's scroll area moved too, so both pages stay at the same position.
    EXPECT_EQ(main->ScrollBox2->verticalScrollBar()->value(), 120);
    main->FormMouseWheel(240);
    EXPECT_EQ(main->ScrollBox1->verticalScrollBar()->value(), 0);
    EXPECT_EQ(main->ScrollBox2->verticalScrollBar()->value(), 0);
}

// Each case is stored in its file order and shown in folded order; Łoś and Los fold to the same
// key and keep their stored order, "de Vries" comes before "Dec" because the space sorts before C,
// and Mżyk before Müller shows ü does not sort as U.
TEST_F(MainWindowTest, TreeSortsByFoldedPolishKeyAndKeepsListOrderOnTies) {
    struct Case {
        std::vector<const char*> stored;  // in the file's order
        std::vector<const char*> shown;
    } cases[] = {
        {{"Żak Ewa", "Zając Jan", "Źdźbło Ola"}, {"Zając Jan", "Żak Ewa", "Źdźbło Ola"}},
        {{"Łoś Adam", "Los Adam"}, {"Łoś Adam", "Los Adam"}},
        {{"Los Adam", "Łoś Adam"}, {"Los Adam", "Łoś Adam"}},
        {{"Dec Anna", "de Vries Jan"}, {"de Vries Jan", "Dec Anna"}},
        {{"Nowakowska Anna", "Nowak Jan"}, {"Nowak Jan", "Nowakowska Anna"}},
        {{"Müller Hans", "Mżyk Jan"}, {"Mżyk Jan", "Müller Hans"}},
        {{"Ćwik Ola", "Cebula Jan", "Dąb Ewa"}, {"Cebula Jan", "Ćwik Ola", "Dąb Ewa"}},
    };
    for (auto& c : cases) {
        main->listStudents.clear();
        int n = 0;
        // Each learner gets a table name from its stored position, so learners with tied keys stay
        // distinct.
        for (const char* s : c.stored) main->listStudents.add({A(s), "PESEL" + std::to_string(n++)});
        vFunFillStudentsTree(main.get());
        QStringList expected;
        for (const char* s : c.shown) expected << Q(s);
        EXPECT_EQ(treeTexts(), expected) << c.stored[0];
        // Filling the tree selects nothing, and every learner node carries nine certificate
        // children.
        EXPECT_EQ(main->TreeView->currentItem(), nullptr);
        EXPECT_EQ(main->TreeView->topLevelItem(0)->childCount(), 9);
        EXPECT_EQ(main->TreeView->topLevelItem(0)->child(8)->text(0), Q("Zaświadczenie 9"));
    }
    EXPECT_EQ(strFunStudentSortKey(A("Źdźbło Ola")), "ZDZBLO OLA");
}

// Twelve rows for one learner, three of its own and nine for the forms, move the bar to its
// maximum of 12; the work is short, so the wait window stays hidden.
TEST_F(MainWindowTest, LearnerSaveShowsProgressAndWritesEveryRowInOrder) {
    ASSERT_TRUE(start());
    addLearner("Nowak", "Jan", "90010112345");
    EXPECT_EQ(FWait->ProgressBar->maximum(), 12);
    EXPECT_EQ(FWait->ProgressBar->value(), 12);
    EXPECT_FALSE(FWait->isVisible());
    // Rows in transfer order: the learner's, then forms 1 to 9.
    CppSQLite3DB db;
    // The working file is read directly, so the order checked is the order the rows were written.
    db.OpenFile(tmpFile());
    CppSQLite3Query q = db.RunQuery("select id from `PESEL90010112345`");
    std::vector<std::string> ids;
    for (; !q.AtEnd(); q.Step()) ids.push_back(q.StringAt(0, ""));
    std::vector<std::string> expected{"DANE UCZNIA", "DANE UCZNIA", "DANE UCZNIA"};
    for (int n = 1; n <= 9; ++n) expected.push_back(certId(n));
    EXPECT_EQ(ids, expected);
}

}  // namespace

namespace {

// createForms makes the main window and its passive windows at once; the update, print and
// calibration windows, the learner form, the school template and the nine data forms are each made
// on first use and the same object is returned after that.
TEST(StartUpForms, EveryFormOnceWithTheServicesTheFormsUse) {
    mwtest::qapp();
    testenv::TempDataHome home;
    platform::ScriptedDialogs dialogs;
    app::createForms();
    ASSERT_NE(FGlowna, nullptr);
    for (QWidget* w : std::initializer_list<QWidget*>{FOProgramie, FSQLImport, FWait}) EXPECT_NE(w, nullptr);
    // The update, print and calibration windows are made on first use, once.
    EXPECT_EQ(FAktualizacja, nullptr);
    EXPECT_EQ(FDrukuj, nullptr);
    EXPECT_EQ(FKalibracja, nullptr);
    // formOnUse makes the window on first use with the main window as its parent.
    for (QWidget* w : std::initializer_list<QWidget*>{formOnUse(FAktualizacja), formOnUse(FDrukuj), formOnUse(FKalibracja)})
        EXPECT_EQ(w->parentWidget(), FGlowna);
    EXPECT_EQ(formOnUse(FKalibracja), FKalibracja);
    app::FormSet& set = app::dataForms();
    EXPECT_TRUE(set.learner.present());
    // The template form and the data forms are made on first use, once.
    EXPECT_EQ(FDaneUcznia, nullptr);
    // The first call makes the learner form, and it is also stored in dialog and in FDaneUcznia.
    QDialog* learner = set.learner.form();
    EXPECT_NE(learner, nullptr);
    EXPECT_EQ(set.learner.form(), learner);
    EXPECT_EQ(set.learner.dialog, learner);
    EXPECT_EQ(learner, FDaneUcznia);
    ASSERT_TRUE(bool(set.school));
    QDialog* school = set.school();
    EXPECT_NE(school, nullptr);
    EXPECT_EQ(set.school(), school);
    // Index 0 to 8 holds forms 1 to 9: cert[0] is FWel1 and cert[8] is FWel9.
    for (int i = 0; i < 9; ++i) {
        EXPECT_TRUE(set.cert[i].present()) << i;
        QDialog* made = set.cert[i].form();
        EXPECT_NE(made, nullptr) << i;
        EXPECT_EQ(set.cert[i].form(), made) << i;
        EXPECT_EQ(set.cert[i].dialog, made) << i;
    }
    EXPECT_EQ(set.cert[0].dialog, FWel1);
    EXPECT_EQ(set.cert[8].dialog, FWel9);
    // The forms' library is the main window's own objFunction, so it is valid only while the main
    // window lives.
    EXPECT_EQ(&forms::lib(), &FGlowna->objFunction);
    EXPECT_TRUE(bool(forms::saveStudentData));
    EXPECT_NE(platform::waitProgress(), nullptr);
    EXPECT_NE(platform::importProgress(), nullptr);
    // The services are cleared before the main window is deleted, because the library they point
    // at is part of it.
    platform::setWaitProgress(nullptr);
    platform::setImportProgress(nullptr);
    forms::setLib(nullptr);
    forms::saveStudentData = nullptr;
    forms::makeSchoolForm = nullptr;
    app::dataForms() = app::FormSet{};
    // Deleting the main window deletes its child windows as well, so the window pointers reset
    // below no longer refer to live objects.
    delete FGlowna;  // with its passive windows
    FKalibracja = nullptr;
    FOProgramie = nullptr;
    FSQLImport = nullptr;
    FWait = nullptr;
}

}  // namespace
