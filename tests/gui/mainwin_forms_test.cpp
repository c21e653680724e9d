// The main road with the program's own learner and certificate forms: the
// forms' OK buttons save through the main window, and a learner loads into
// every form.
#include <QClipboard>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>
#include <QTimer>

#include <sqlite3.h>

#include <map>

#include "MainWinFixture.h"
#include "forms/DaneSzkoly.h"
#include "forms/DaneUczniaUnit.h"
#include "forms/Wel1Unit.h"
#include "forms/Wel2Unit.h"
#include "forms/Wel3Unit.h"
#include "forms/Wel4Unit.h"
#include "forms/Wel5Unit.h"
#include "forms/Wel6Unit.h"
#include "forms/WelBase.h"
#include "render/Drukowanie.h"

using namespace mwtest;
using namespace testenv;
using platform::Answer;

namespace {

class ProgramFormsTest : public MainWindowTest {
protected:
    std::deque<std::function<void()>> typing;  // what the user does in the next shown form

    void SetUp() override {
        MainWindowTest::SetUp();
        programForms();
        ASSERT_TRUE(start());
        dialogs.clear();
    }

    // The program's own forms in the main window's table, certificate forms
    // made on first use as the program makes them.
    void programForms() {
        app::dataForms() = app::FormSet{};
        ASSERT_EQ(app::createSchoolAndLearnerForms(), 2);
        ASSERT_EQ(app::createCertificateForms(), 9);
        app::FormSet& set = app::dataForms();
        // Shown "modally": the scripted typing, then the form's own OK.
        set.learner.showModal = [this, make = set.learner.make] {
            shownForms.push_back("learner");
            auto* learner = static_cast<TFDaneUcznia*>(make());
            learner->setResult(0);
            if (!typing.empty()) {
                typing.front()();
                typing.pop_front();
                learner->OKButtonClick();
            }
            return learner->result();
        };
        for (int i = 0; i < 9; ++i) {
            app::DataForm& slot = set.cert[i];
            slot.showModal = [this, make = slot.make] {
                auto* form = static_cast<forms::TFWelBase*>(make());
                form->setResult(0);
                if (!typing.empty()) {
                    typing.front()();
                    typing.pop_front();
                    form->OKButtonClick();
                }
                return form->result();
            };
        }
    }

    // The program started anew with the document open.
    void newStart(const std::string& doc) {
        makeWindow();
        programForms();
        ASSERT_TRUE(start());
        ASSERT_TRUE(bFunWczytajPlikSwiadectw(main.get(), doc));
        main->SetStatusText(QString::fromStdString(doc));
        main->objFunction.bFunSqlSettingWriteValue("create_school_data_template", 0);
        dialogs.clear();
    }

    // A learner's rows in their stored order, "id/name=value".
    static std::vector<std::string> storedRows(const std::string& file, const std::string& table) {
        std::vector<std::string> out;
        CppSQLite3DB db;
        db.OpenFile(file);
        CppSQLite3Query q = db.RunQuery("select id, comp_name, value from " + sqltext::ident(table) + " order by rowid");
        for (; !q.AtEnd(); q.Step())
            out.push_back(std::string(q.StringAt(0, "")) + "/" + q.StringAt(1, "") + "=" + q.StringAt(2, ""));
        return out;
    }

    void TearDown() override {
        app::dataForms() = app::FormSet{};
        MainWindowTest::TearDown();
    }

    void addLearner(const char* surname, const char* name, const char* pesel, int sex) {
        std::string s = surname, n = name, p = pesel;
        typing.push_back([=] {
            FDaneUcznia->Nazwisko_DATA_EDIT->setText(Q(s.c_str()));
            FDaneUcznia->Imie_DATA_EDIT->setText(Q(n.c_str()));
            FDaneUcznia->NumerPesel_DATA_EDIT->setText(Q(p.c_str()));
            FDaneUcznia->Plec_DATA_COMBOBOX->setCurrentIndex(sex);
            FDaneUcznia->UrodzonyDnia_DATA_EDIT->setText(Q("12 maja"));
        });
        main->DodajUczniaToolButtonClick();
    }
};

TEST_F(ProgramFormsTest, LearnersAndCertificatesThroughTheProgramsForms) {
    addLearner("Żak", "Ewa", "80010112345", 0);
    addLearner("Zając", "Jan", "81020223456", 1);
    ASSERT_EQ(treeTexts(), QStringList({Q("Zając Jan"), Q("Żak Ewa")})) << dialogs.messageTexts().size();

    // Loading a learner fills the learner form and the certificate forms' copies.
    selectCert("Żak Ewa", 1);
    EXPECT_EQ(FDaneUcznia->NumerPesel_DATA_EDIT->text(), Q("80010112345"));
    EXPECT_EQ(FWel1->text(Q("ZMIENNA_ImieNazwisko_STR1_DATA_EDIT")), Q("Ewa Żak"));

    // Edit certificate 1 through the form's OK; the row lands in the working file.
    dialogs.queueAnswer(Answer::No);  // the template question
    typing.push_back([] { FWel1->setText(Q("ZMIENNA_NazwaFormyKsztalcenia_STR1_DATA_EDIT"), Q("Kurs spawania")); });
    main->EdytujSwiadectwoToolButtonClick();
    auto rows = rowsOf(tmpFile(), "PESEL80010112345");
    EXPECT_EQ(rows["WELMINENIE 1/ZMIENNA_NazwaFormyKsztalcenia_STR1_DATA_EDIT"], "Kurs spawania");
    EXPECT_EQ(rows["DANE UCZNIA/Imie_DATA_EDIT"], "Ewa");

    // Another learner loads over it: the form shows that learner's (empty) value.
    selectCert("Zając Jan", 1);
    EXPECT_TRUE(FWel1->text(Q("ZMIENNA_NazwaFormyKsztalcenia_STR1_DATA_EDIT")).isEmpty());
    selectCert("Żak Ewa", 1);
    EXPECT_EQ(FWel1->text(Q("ZMIENNA_NazwaFormyKsztalcenia_STR1_DATA_EDIT")), Q("Kurs spawania"));

    // Editing the learner through its form renames the node.
    typing.push_back([] { FDaneUcznia->Imie_DATA_EDIT->setText(Q("Ewelina")); });
    main->EdytujDaneUczniaToolButtonClick();
    EXPECT_EQ(treeTexts(), QStringList({Q("Zając Jan"), Q("Żak Ewelina")}));

    // Saved under a new name, the document holds the edited learner.
    std::string doc = home.path("grupa.sqwel");
    dialogs.queueFile(doc);
    ASSERT_TRUE(main->bFunSave());
    EXPECT_EQ(rowsOf(doc, "PESEL80010112345")["DANE UCZNIA/Imie_DATA_EDIT"], "Ewelina");
}

// The learner moves between the working file and all ten forms: the save
// writes the learner form's rows and then the nine certificate forms' rows, in
// that order and in each form's own order (318 rows), and the load hands every
// form its rows again, form 6 included, which shares form 1's row id.
TEST_F(ProgramFormsTest, OneLearnerIsTheTenFormsRowsInTheirOrder) {
    addLearner("Nowak", "Anna", "70010112345", 1);
    select(learnerNode("Nowak Anna"));
    std::vector<forms::TFWelBase*> cert;
    for (const auto& slot : app::dataForms().cert) cert.push_back(static_cast<forms::TFWelBase*>(slot.form()));
    // Every edit the user can type into gets a value of its own.
    std::map<std::pair<int, QString>, QString> typed;
    for (int n = 0; n < 9; ++n)
        for (int i = 0; i < cert[n]->componentCount(); ++i) {
            QString name = cert[n]->componentName(i);
            QWidget* w = cert[n]->component(i);
            if (!name.contains("_DATA_EDIT") || !w->isEnabled()) continue;
            QString value = QString("w%1-%2").arg(n + 1).arg(i);
            cert[n]->setText(name, value);
            typed[{n, name}] = value;
        }
    ASSERT_GT(typed.size(), 100u);
    auto collectAll = [&] {
        RecordList<structDataRow> rows;
        FDaneUcznia->vFunFormToList(&rows);
        for (auto* f : cert) f->bFunFormToList(&rows);
        return rows;
    };
    RecordList<structDataRow> expected = collectAll();
    ASSERT_TRUE(bFunSaveStudentData(main.get()));

    CppSQLite3DB db;
    db.OpenFile(tmpFile());
    CppSQLite3Query q = db.RunQuery("select id, comp_name, value from `PESEL70010112345` order by rowid");
    std::vector<std::string> stored, blocks;
    for (; !q.AtEnd(); q.Step()) {
        stored.push_back(std::string(q.StringAt(0, "")) + "/" + q.StringAt(1, "") + "=" + q.StringAt(2, ""));
        if (blocks.empty() || blocks.back() != q.StringAt(0, "")) blocks.push_back(q.StringAt(0, ""));
    }
    q.Release();
    db.CloseFile();
    ASSERT_EQ(stored.size(), 318u);
    ASSERT_EQ(expected.size(), 318u);
    for (size_t i = 0; i < stored.size(); ++i)
        EXPECT_EQ(stored[i], expected[i]->id + "/" + expected[i]->comp_name + "=" + expected[i]->value) << i;
    EXPECT_EQ(blocks, (std::vector<std::string>{"DANE UCZNIA", "WELMINENIE 1", "WELMINENIE 2", "WELMINENIE 3",
                                                "WELMINENIE 4", "WELMINENIE 5", "WELMINENIE 1", "WELMINENIE 7",
                                                "WELMINENIE 8", "WELMINENIE 9"}));

    // Emptied forms take the learner back from the working file.
    for (auto* f : cert) f->vFunClearForm();
    FDaneUcznia->vFunClearForm();
    ASSERT_TRUE(bFunLoadStudentData(main.get(), "PESEL70010112345"));
    EXPECT_EQ(FDaneUcznia->NumerPesel_DATA_EDIT->text(), Q("70010112345"));
    for (auto& [key, value] : typed)
        EXPECT_EQ(cert[key.first]->text(key.second), value) << "form " << key.first + 1 << " " << key.second.toStdString();
    EXPECT_EQ(main->listCertData.size(), 318u);
}

// A clicked learner fills only the forms the click looks at; the others are
// filled with that learner when a save collects them. So what a save writes
// is what it wrote when every form was filled at every click: the learner
// clicked before leaves nothing behind, and the certificates keep the
// learner data they were loaded with.
TEST_F(ProgramFormsTest, FormsFilledWhenLookedAtSaveEveryLearnerAsBefore) {
    addLearner("Nowak", "Anna", "70010112345", 0);
    addLearner("Lis", "Jan", "72010112345", 1);
    const std::string anna = "PESEL70010112345", jan = "PESEL72010112345";
    // Every field of every certificate of both learners holds a text of its own;
    // each learner is then loaded and saved once more, so that loading and
    // saving it gives back its rows unchanged.
    for (const char* display : {"Nowak Anna", "Lis Jan"}) {
        select(learnerNode(display));
        for (int n = 0; n < 9; ++n) {
            auto* f = static_cast<forms::TFWelBase*>(app::dataForms().cert[n].form());
            for (int i = 0; i < f->componentCount(); ++i) {
                const QString name = f->componentName(i);
                if (!name.contains("_DATA_") || name.contains("_DATA_LABEL") || !f->component(i)->isEnabled()) continue;
                f->setText(name, QString("%1 %2-%3").arg(QString::fromLatin1(display).left(1)).arg(n + 1).arg(i));
            }
        }
        ASSERT_TRUE(bFunSaveStudentData(main.get()));
    }
    for (const char* display : {"Nowak Anna", "Lis Jan"}) {
        select(learnerNode(display));
        ASSERT_TRUE(bFunSaveStudentData(main.get()));
    }
    const std::string doc = home.path("grupa.sqwel");
    dialogs.queueFile(doc);
    ASSERT_TRUE(main->bFunSave());
    const std::vector<std::string> annaRows = storedRows(doc, anna), janRows = storedRows(doc, jan);
    ASSERT_EQ(annaRows.size(), 318u);
    ASSERT_EQ(janRows.size(), 318u);

    newStart(doc);
    EXPECT_EQ(FWel3, nullptr) << "no certificate form is made at start-up";
    selectCert("Nowak Anna", 3);  // form 3 made and filled with Anna
    ASSERT_NE(FWel3, nullptr);
    EXPECT_EQ(FWel3->text(Q("ZMIENNA_ImieNazwisko_STR1_DATA_EDIT")), Q("Anna Nowak"));
    select(learnerNode("Lis Jan"));  // Jan handed to every form, none filled yet
    EXPECT_EQ(FWel4, nullptr);
    // Jan's certificate 5: one field typed, OK; the save collects all ten forms.
    selectCert("Lis Jan", 5);
    typing.push_back([] { FWel5->setText(Q("ZMIENNA_WymiarGodzin_STR1_DATA_EDIT"), Q("120")); });
    main->EdytujSwiadectwoToolButtonClick();
    // Jan renamed in the learner form: the certificates keep the name they
    // were loaded with until the learner is loaded again.
    select(learnerNode("Lis Jan"));
    typing.push_back([] { FDaneUcznia->Imie_DATA_EDIT->setText(Q("Janusz")); });
    main->EdytujDaneUczniaToolButtonClick();
    ASSERT_TRUE(main->bFunSave());
    EXPECT_TRUE(texts().empty());

    newStart(doc);
    EXPECT_EQ(storedRows(doc, anna), annaRows);
    std::vector<std::string> expected = janRows;
    for (std::string& row : expected) {
        if (row.rfind("WELMINENIE 5/ZMIENNA_WymiarGodzin_STR1_DATA_EDIT=", 0) == 0)
            row = "WELMINENIE 5/ZMIENNA_WymiarGodzin_STR1_DATA_EDIT=120";
        if (row == "DANE UCZNIA/Imie_DATA_EDIT=Jan") row = "DANE UCZNIA/Imie_DATA_EDIT=Janusz";
    }
    EXPECT_EQ(storedRows(doc, jan), expected);
    EXPECT_NE(std::find(expected.begin(), expected.end(), "WELMINENIE 4/ZMIENNA_ImieNazwisko_STR1_DATA_EDIT=Jan Lis"),
              expected.end());
}

// A store whose learner writes fail, as on a full disk.
class FailingWrites : public SqliteStore {
public:
    bool replaceCertData(classFunction& f, const std::string&, const std::string&, RecordList<structDataRow>*,
                         const std::string*) override {
        f.vFunSetError("SQLite exception: SQLITE_FULL", "");
        return false;
    }
};

TEST_F(ProgramFormsTest, AFailedLearnerEditKeepsTheLearnerAsStored) {
    addLearner("Nowak", "Anna", "70010112345", 1);
    addLearner("Lis", "Ola", "72010112345", 0);
    const std::map<std::string, std::string> anna = rowsOf(tmpFile(), "PESEL70010112345");
    const std::map<std::string, std::string> ola = rowsOf(tmpFile(), "PESEL72010112345");
    ASSERT_FALSE(anna.empty());
    FailingWrites failing;
    app::setDocumentStore(&failing);
    struct Case {
        const char* pesel;
        bool anotherLearners;  // the question about overwriting comes first
    } cases[] = {{"70010112345", false}, {"70010199999", false}, {"72010112345", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pesel);
        dialogs.clear();
        select(learnerNode("Nowak Anna"));
        std::string pesel = c.pesel;
        typing.push_back([pesel] {
            FDaneUcznia->Imie_DATA_EDIT->setText(Q("Zmieniona"));
            FDaneUcznia->NumerPesel_DATA_EDIT->setText(Q(pesel.c_str()));
        });
        if (c.anotherLearners) dialogs.queueAnswer(Answer::Yes);
        // OK fails, and the user closes the form.
        main->EdytujDaneUczniaToolButtonClick();
        EXPECT_TRUE(shown("Błąd zapisu danych"));
        EXPECT_EQ(rowsOf(tmpFile(), "PESEL70010112345"), anna);
        EXPECT_EQ(rowsOf(tmpFile(), "PESEL72010112345"), ola);
        EXPECT_TRUE(rowsOf(tmpFile(), "PESEL70010199999").empty());
        EXPECT_EQ(treeTexts(), QStringList({Q("Lis Ola"), Q("Nowak Anna")}));
    }
}

// A store that cannot read one learner's rows, as with a damaged table.
class FailingLoad : public SqliteStore {
public:
    std::string table;
    bool loadCertData(classFunction& f, const std::string& path, const std::string& t,
                      RecordList<structDataRow>* out) override {
        if (t != table) return SqliteStore::loadCertData(f, path, t, out);
        f.vFunSetError("SQL exception: \nSQLITE_CORRUPT", "");
        return false;
    }
};

// A click whose load fails leaves the forms holding no learner: the learner
// loaded before is not previewed, printed or saved under the new selection,
// and a form made only afterwards holds nothing of it either.
TEST_F(ProgramFormsTest, AFailedLoadLeavesNothingOfThePreviousLearner) {
    addLearner("Nowak", "Anna", "70010112345", 0);
    addLearner("Lis", "Jan", "72010112345", 1);
    const std::string doc = home.path("grupa.sqwel");
    dialogs.queueFile(doc);
    ASSERT_TRUE(main->bFunSave());
    newStart(doc);
    auto preview = [this] { return main->Image1->pixmap().toImage().convertToFormat(QImage::Format_RGB32); };
    const QImage plainSheet = preview();
    const std::string anna = "PESEL70010112345";
    const auto annaRows = storedRows(tmpFile(), anna);

    selectCert("Nowak Anna", 4);
    ASSERT_EQ(FWel4->text(Q("ZMIENNA_ImieNazwisko_STR1_DATA_EDIT")), Q("Anna Nowak"));
    ASSERT_EQ(FWel6, nullptr);
    ASSERT_NE(preview(), plainSheet);

    FailingLoad failing;
    failing.table = "PESEL72010112345";
    app::setDocumentStore(&failing);
    selectCert("Lis Jan", 4);
    EXPECT_TRUE(shown("Błąd podczas próby wczytania danych.\n\nSQL exception"));
    EXPECT_TRUE(FDaneUcznia->Nazwisko_DATA_EDIT->text().isEmpty());
    EXPECT_TRUE(FDaneUcznia->NumerPesel_DATA_EDIT->text().isEmpty());
    EXPECT_TRUE(FWel4->text(Q("ZMIENNA_ImieNazwisko_STR1_DATA_EDIT")).isEmpty());
    auto* made = static_cast<forms::TFWelBase*>(app::dataForms().cert[5].form());
    EXPECT_TRUE(made->text(Q("ZMIENNA_ImieNazwisko_STR1_DATA_EDIT")).isEmpty()) << "form 6, made after the failure";
    EXPECT_TRUE(preview() == plainSheet) << "Anna's certificate stays on the preview";

    // Print: the warning, and no print dialog.
    auto printDialogShown = [this] {
        bool shownDialog = false;
        QTimer::singleShot(0, [&shownDialog] {
            if (FDrukuj && FDrukuj->isVisible()) {
                shownDialog = true;
                FDrukuj->reject();
            }
        });
        main->DrukujToolButtonClick();
        QCoreApplication::processEvents();
        return shownDialog;
    };
    dialogs.clear();
    EXPECT_FALSE(printDialogShown());
    EXPECT_EQ(dialogs.messageTexts(), std::vector<std::wstring>{L"Nie wybrano ucznia z listy"});
    if (!dialogs.shown.empty()) {
        EXPECT_EQ(dialogs.shown[0].caption, L"Brak wyboru");
    }

    // Edit: both commands load Jan again, which fails again; no form is shown.
    dialogs.clear();
    typing.push_back([] { ADD_FAILURE() << "a form was shown"; });
    main->EdytujSwiadectwoToolButtonClick();
    main->EdytujDaneUczniaToolButtonClick();
    typing.clear();
    EXPECT_EQ(dialogs.messageTexts().size(), 2u);
    EXPECT_TRUE(shown("Błąd podczas próby wczytania danych."));

    // Save: the OK of a certificate form and of the learner form (a new
    // number, so no question comes first) store nothing.
    struct Save {
        const char* what;
        std::function<void()> typeAndOk;
    } saves[] = {
        {"certificate form", [] {
             FWel4->setText(Q("ZMIENNA_WymiarGodzin_STR1_DATA_EDIT"), Q("120"));
             FWel4->OKButtonClick();
         }},
        {"learner form", [] {
             FDaneUcznia->Nazwisko_DATA_EDIT->setText(Q("Nowy"));
             FDaneUcznia->Imie_DATA_EDIT->setText(Q("Uczeń"));
             FDaneUcznia->NumerPesel_DATA_EDIT->setText(Q("75010112345"));
             FDaneUcznia->Plec_DATA_COMBOBOX->setCurrentIndex(0);
             FDaneUcznia->OKButtonClick();
         }},
    };
    for (const Save& save : saves) {
        SCOPED_TRACE(save.what);
        dialogs.clear();
        const int savesBefore = main->iSaveCount;
        save.typeAndOk();
        EXPECT_EQ(main->iSaveCount, savesBefore);
        EXPECT_EQ(dialogs.messageTexts(), std::vector<std::wstring>{L"Nie wybrano ucznia z listy"});
        EXPECT_EQ(storedRows(tmpFile(), anna), annaRows);
        EXPECT_EQ(treeTexts(), QStringList({Q("Lis Jan"), Q("Nowak Anna")}));
    }

    // Anna loaded again prints as before.
    selectCert("Nowak Anna", 4);
    EXPECT_EQ(FWel4->text(Q("ZMIENNA_ImieNazwisko_STR1_DATA_EDIT")), Q("Anna Nowak"));
    EXPECT_TRUE(printDialogShown());
    app::setDocumentStore(nullptr);
}

// A learner of an older document without rows for the birth data shows
// none, and no sex: nothing of the learner clicked before. "Dodaj" still
// starts from the birth year, town, province and sex shown last.
TEST_F(ProgramFormsTest, ALoadedLearnerShowsOnlyItsOwnRows) {
    typing.push_back([] {
        FDaneUcznia->Nazwisko_DATA_EDIT->setText(Q("Nowak"));
        FDaneUcznia->Imie_DATA_EDIT->setText(Q("Anna"));
        FDaneUcznia->NumerPesel_DATA_EDIT->setText(Q("85010112345"));
        FDaneUcznia->Plec_DATA_COMBOBOX->setCurrentIndex(1);
        FDaneUcznia->UrodzonyDnia_DATA_EDIT->setText(Q("12 maja"));
        FDaneUcznia->UrodzonyRok_DATA_COMBOBOX->setEditText(Q("1985"));
        FDaneUcznia->UrodzonyMiasto_DATA_COMBOBOX->setEditText(Q("Łódź"));
        FDaneUcznia->UrodzonyWoj_DATA_COMBOBOX->setEditText(Q("łódzkie"));
    });
    main->DodajUczniaToolButtonClick();
    addLearner("Lis", "Jan", "72010112345", 0);
    {
        CppSQLite3DB db;
        db.OpenFile(tmpFile());
        db.ExecuteStatement("delete from PESEL72010112345 where comp_name in ('Plec_DATA_COMBOBOX', "
                            "'UrodzonyDnia_DATA_EDIT', 'UrodzonyRok_DATA_COMBOBOX', 'UrodzonyMiasto_DATA_COMBOBOX', "
                            "'UrodzonyWoj_DATA_COMBOBOX')");
    }
    const std::vector<std::string> older = storedRows(tmpFile(), "PESEL72010112345");
    // By a click, and by the learner command, which loads before it shows the form.
    const struct {
        const char* what;
        std::function<void()> load;
    } loads[] = {
        {"a click", [this] { selectCert("Lis Jan", 4); }},
        {"Edytuj dane ucznia", [this] {
             selectCert("Lis Jan", 4);
             selectCert("Nowak Anna", 4);
             select(learnerNode("Lis Jan"));
             main->EdytujDaneUczniaToolButtonClick();
         }},
    };
    for (const auto& l : loads) {
        SCOPED_TRACE(l.what);
        selectCert("Nowak Anna", 4);
        ASSERT_EQ(FWel4->text(Q("ZMIENNA_DataUrodzenia_STR1_DATA_EDIT")), Q("12 maja 1985"));
        l.load();
        EXPECT_EQ(FDaneUcznia->Nazwisko_DATA_EDIT->text(), Q("Lis"));
        EXPECT_EQ(FDaneUcznia->Plec_DATA_COMBOBOX->currentIndex(), -1);
        for (QComboBox* c : {FDaneUcznia->UrodzonyRok_DATA_COMBOBOX, FDaneUcznia->UrodzonyMiasto_DATA_COMBOBOX,
                             FDaneUcznia->UrodzonyWoj_DATA_COMBOBOX})
            EXPECT_EQ(c->currentText(), QString()) << c->objectName().toStdString();
        EXPECT_EQ(FDaneUcznia->UrodzonyDnia_DATA_EDIT->text(), QString());
        selectCert("Lis Jan", 4);
        EXPECT_EQ(FWel4->text(Q("ZMIENNA_DataUrodzenia_STR1_DATA_EDIT")).trimmed(), QString());
        EXPECT_EQ(FWel4->text(Q("ZMIENNA_MiejsceUrodzenia_STR1_DATA_EDIT")).remove(QLatin1Char(',')).trimmed(),
                  QString());
        EXPECT_EQ(storedRows(tmpFile(), "PESEL72010112345"), older);
    }

    // "Dodaj" after Anna: her birth year, town, province and sex are offered.
    selectCert("Nowak Anna", 4);
    QString year, town, province;
    int sex = -2;
    typing.push_back([&] {
        year = FDaneUcznia->UrodzonyRok_DATA_COMBOBOX->currentText();
        town = FDaneUcznia->UrodzonyMiasto_DATA_COMBOBOX->currentText();
        province = FDaneUcznia->UrodzonyWoj_DATA_COMBOBOX->currentText();
        sex = FDaneUcznia->Plec_DATA_COMBOBOX->currentIndex();
        FDaneUcznia->Nazwisko_DATA_EDIT->setText(Q("Wrona"));
        FDaneUcznia->Imie_DATA_EDIT->setText(Q("Ewa"));
        FDaneUcznia->NumerPesel_DATA_EDIT->setText(Q("86010112345"));
        FDaneUcznia->UrodzonyDnia_DATA_EDIT->setText(Q("1 marca"));
    });
    main->DodajUczniaToolButtonClick();
    EXPECT_EQ(year, Q("1985"));
    EXPECT_EQ(town, Q("Łódź"));
    EXPECT_EQ(province, Q("łódzkie"));
    EXPECT_EQ(sex, 1);
}

TEST_F(ProgramFormsTest, ImportedMemoLinesFillTheirMemoAndSaveAsTheFormsStoreThem) {
    const std::string memo = "ZMIENNA_NazwaPrzedmiotu2_STR2_DATA_MEMO";
    const std::string other = "ZMIENNA_NazwaPrzedmiotu3_STR2_DATA_MEMO";
    std::string wel = home.path("stary.wel");
    writeFile(wel, "Plik danych\n<DANE WELMINEN DLA: Nowak Anna>\n<DANE UCZNIA>\n<Imie_DATA_EDIT>Anna\n"
                   "<Nazwisko_DATA_EDIT>Nowak\n<PESEL_DATA_EDIT>70010112345\n</DANE UCZNIA>\n<WELMINENIE 2>\n<" +
                       memo + ">BHP\n<" + memo + ">Prawo pracy\n<" + memo + ">Prawo pracy\n<" + other +
                       ">Ergonomia\n</WELMINENIE 2>\n</KONIEC DANYCH WELMINEN>\n");
    dialogs.queueFile(wel);
    main->Importuj1Click();
    ASSERT_TRUE(texts().empty());
    const std::string table = "PESEL70010112345";
    // The imported file keeps its numbered rows until the learner is saved.
    auto stored = rowsOf(tmpFile(), table);
    ASSERT_EQ(stored.count("WELMINENIE 2/" + memo + "03"), 1u);

    selectCert("Nowak Anna", 2);
    auto* w2 = static_cast<forms::TFWelBase*>(app::dataForms().cert[1].form());
    EXPECT_EQ(w2->text(QString::fromStdString(memo)), Q("BHP\r\nPrawo pracy\r\nPrawo pracy"));
    EXPECT_EQ(w2->text(QString::fromStdString(other)), Q("Ergonomia"));

    // The certificate's OK, nothing typed: the memo is stored the forms' way.
    main->objFunction.bFunSqlSettingWriteValue("create_school_data_template", 0);
    typing.push_back([] {});
    main->EdytujSwiadectwoToolButtonClick();
    stored = rowsOf(tmpFile(), table);
    EXPECT_EQ(stored["WELMINENIE 2/" + memo], "BHP\r\nPrawo pracy\r\nPrawo pracy");
    EXPECT_EQ(stored["WELMINENIE 2/" + other], "Ergonomia");
    for (const char* n : {"01", "02", "03"}) EXPECT_EQ(stored.count("WELMINENIE 2/" + memo + n), 0u) << n;
    // Still one learner, under the table it was imported with.
    EXPECT_EQ(treeTexts(), QStringList({Q("Nowak Anna")}));
    EXPECT_EQ(main->listStudents.size(), 1u);
    EXPECT_EQ(main->listStudents[0].table, table);
}

// A text too long for the store is told in words when its window's OK saves
// it: the window stays open with the text, and nothing stored changes. (The
// learner form's fields take at most 32767 characters each: together they
// stay far below the limit.)
TEST_F(ProgramFormsTest, ATextTooLongToSaveIsToldAndTheWindowKeepsIt) {
    addLearner("Nowak", "Anna", "70010112345", 1);
    const std::string table = "PESEL70010112345";
    const QString memoName = Q("ZMIENNA_NazwaPrzedmiotu1_STR2_DATA_MEMO");
    const QString tooLong = QString((1 << 20) + 10, QLatin1Char('x'));
    main->objFunction.bFunSqlSettingWriteValue("create_school_data_template", 0);
    struct Case {
        const char* what;
        std::function<void()> command;
        std::function<std::pair<QDialog*, QPushButton*>()> type;  // types the text, gives the window and its OK
        std::function<QString()> shown;
        const char* words;
    } cases[] = {
        {"a certificate window, text pasted into a memo", [this] { main->EdytujSwiadectwoToolButtonClick(); },
         [&]() -> std::pair<QDialog*, QPushButton*> {
             auto* memo = qobject_cast<forms::MemoEdit*>(FWel2->findComponent(memoName));
             QApplication::clipboard()->setText(tooLong);
             memo->moveCursor(QTextCursor::End);
             QTest::keyClick(memo, Qt::Key_V, Qt::ControlModifier);
             return {FWel2, FWel2->OKButton};
         },
         [&] { return FWel2->text(memoName); },
         "Błąd zapisu danych.\n\nTekst tego zaświadczenia jest zbyt długi, aby go zapisać.\nProszę go skrócić."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        selectCert("Nowak Anna", 2);
        const auto before = storedRows(tmpFile(), table);
        const bool modified = main->bModified;
        dialogs.clear();
        bool keptOpen = false, keptText = false;
        typing.push_back([&] {
            auto [window, ok] = c.type();
            const QString typed = c.shown();
            window->setResult(-1);
            ok->click();
            keptOpen = window->result() == -1;
            keptText = c.shown() == typed && typed.size() > tooLong.size() - 1;
        });
        c.command();
        EXPECT_TRUE(keptOpen);
        EXPECT_TRUE(keptText);
        ASSERT_FALSE(texts().empty());
        EXPECT_EQ(texts()[0], textcodec::utf8ToWide(c.words));
        EXPECT_EQ(dialogs.shown[0].caption, L"B\u0142\u0105d");
        EXPECT_TRUE(storedRows(tmpFile(), table) == before);
        EXPECT_EQ(main->bModified, modified);
    }
}

// A learner whose memo holds one line of almost a mebibyte without a blank,
// as an older file's import may bring it: clicked, the memo shows the line
// in pieces of bounded length; edited in its form (typing, Enter, copying,
// pasting) and saved, the text is kept whole with exactly the user's edits.
TEST_F(ProgramFormsTest, AnUnbrokenMemoLineOfAlmostAMebibyteIsKeptWholeThroughTheForm) {
    constexpr int piece = 8192;  // the memo's kUnbrokenRun
    addLearner("Nowak", "Anna", "70010112345", 1);
    const std::string table = "PESEL70010112345", memoName = "ZMIENNA_NazwaPrzedmiotu1_STR2_DATA_MEMO";
    std::string line((1 << 20) - 16384, 'a');
    const char letters[] = "abcdefghijklmnoprstuwyz\xb9\xe6\xea\xb3\xf1\xf3\x9c\x9f\xbfWMil";
    for (std::size_t i = 0; i < line.size(); ++i) line[i] = letters[(i * 7 + i / 5) % (sizeof letters - 1)];
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(tmpFile().c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, ("update `" + table + "` set value = ? where id = 'WELMINENIE 2' and comp_name = ?").c_str(),
                           -1, &st, nullptr);
        sqlite3_bind_text(st, 1, line.data(), int(line.size()), SQLITE_STATIC);
        sqlite3_bind_text(st, 2, memoName.c_str(), -1, SQLITE_STATIC);
        EXPECT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        EXPECT_EQ(sqlite3_changes(db), 1);
        sqlite3_close(db);
    }

    selectCert("Nowak Anna", 2);
    auto* memo = qobject_cast<forms::MemoEdit*>(FWel2->findComponent(QString::fromStdString(memoName)));
    ASSERT_NE(memo, nullptr);
    const QString wide = QString::fromStdWString(textcodec::cp1250ToWide(line));
    ASSERT_EQ(memo->value(), wide);
    // Shown in pieces: each begins a line of its own.
    QTextDocument* shown = memo->document();
    EXPECT_EQ(shown->blockCount(), int(line.size() + piece - 1) / piece);
    EXPECT_EQ(shown->firstBlock().text().size(), piece);
    EXPECT_TRUE(wide.startsWith(shown->firstBlock().text()));

    const QString pasted = QString(piece + 808, QLatin1Char('q'));
    QString copied;
    main->objFunction.bFunSqlSettingWriteValue("create_school_data_template", 0);
    typing.push_back([&] {
        // The form as shown: what it was loaded with is in it.
        ASSERT_EQ(FWel2->findComponent(QString::fromStdString(memoName)), memo);
        QTest::keyClicks(memo, "Nowy ");
        // Enter a hundred characters into the third piece.
        QTextCursor c(shown);
        c.setPosition(memo->documentPosition(5 + 2 * piece + 100));
        memo->setTextCursor(c);
        QTest::keyClick(memo, Qt::Key_Return);
        // Copied across the end of the first piece.
        c.setPosition(memo->documentPosition(5 + piece - 50));
        c.setPosition(memo->documentPosition(5 + piece + 50), QTextCursor::KeepAnchor);
        memo->setTextCursor(c);
        memo->copy();
        copied = QApplication::clipboard()->text();
        QApplication::clipboard()->setText(pasted);
        memo->moveCursor(QTextCursor::End);
        memo->paste();
    });
    main->EdytujSwiadectwoToolButtonClick();
    const QString typed = "Nowy " + wide.left(2 * piece + 100) + "\r\n" + wide.mid(2 * piece + 100) + pasted;
    EXPECT_EQ(copied, typed.mid(5 + piece - 50, 100));
    EXPECT_TRUE(memo->value() == typed);
    const std::string stored = textcodec::wideToCp1250(typed.toStdWString());
    EXPECT_TRUE(rowsOf(tmpFile(), table)["WELMINENIE 2/" + memoName] == stored);
    const std::string doc = home.path("grupa.sqwel");
    dialogs.queueFile(doc);
    ASSERT_TRUE(main->bFunSave());
    EXPECT_TRUE(rowsOf(doc, table)["WELMINENIE 2/" + memoName] == stored);
    EXPECT_TRUE(texts().empty());
}

}  // namespace

// The lines of an imported memo are one text in their certificate window and
// are stored as one row, joined with CR LF: the window's save of a memo of any
// length is kept and loads again.
TEST_F(ProgramFormsTest, AnImportedMemoOfAnyLengthSavesFromItsCertificateWindow) {
    const std::string memo = "ZMIENNA_NazwaPrzedmiotu2_STR2_DATA_MEMO";
    const std::string table = "PESEL70010112345";
    struct Case {
        const char* what;
        int lines;
        std::size_t length;
        std::size_t crEvery;  // a lone CR in a line every so many bytes (0: none)
    } cases[] = {
        {"lines longer together than the longest value", 3, 400000, 0},
        {"lines within the longest value only while joined by LF", 2010, 520, 0},
        {"one line of 1.5 MiB without a blank", 1, 3u << 19, 0},
        // The window shows each lone CR as a line break and stores CR LF.
        {"lines holding lone CRs", 3, 400000, 100},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = "<DANE WELMINEN DLA: Nowak Anna>\n<DANE UCZNIA>\n<Imie_DATA_EDIT>Anna\n"
                           "<Nazwisko_DATA_EDIT>Nowak\n<PESEL_DATA_EDIT>70010112345\n</DANE UCZNIA>\n<WELMINENIE 2>\n";
        std::string whole;
        for (int i = 0; i < c.lines; ++i) {
            std::string line(c.length, char('a' + i % 26));
            for (std::size_t j = c.crEvery; c.crEvery && j < line.size(); j += c.crEvery) line[j - 1] = '\r';
            file += "<" + memo + ">" + line + "\n";
            whole += (i ? "\r\n" : "") + line;
        }
        // What the window stores of it: every line break a CR LF.
        std::string wholeStored;
        for (std::size_t j = 0; j < whole.size(); ++j) {
            wholeStored += whole[j];
            if (whole[j] == '\r' && (j + 1 == whole.size() || whole[j + 1] != '\n')) wholeStored += '\n';
        }
        file += "</WELMINENIE 2>\n</KONIEC DANYCH WELMINEN>\n";
        const std::string wel = home.path("dlugi.wel");
        writeFile(wel, file);
        dialogs.clear();
        // The previous case's learner is not saved.
        const bool asked = main->bModified;
        if (asked) dialogs.queueAnswer(Answer::No);
        dialogs.queueFile(wel);
        main->Importuj1Click();
        ASSERT_EQ(texts().size(), asked ? 1u : 0u);
        dialogs.clear();

        selectCert("Nowak Anna", 2);
        auto* w2 = static_cast<forms::TFWelBase*>(app::dataForms().cert[1].form());
        const std::string shown = w2->text(QString::fromStdString(memo)).toStdString();
        // Cut as the import cuts, at the end of the text.
        EXPECT_LT(shown.size(), wholeStored.size());
        EXPECT_TRUE(wholeStored.compare(0, shown.size(), shown) == 0);

        main->objFunction.bFunSqlSettingWriteValue("create_school_data_template", 0);
        typing.push_back([] {});
        main->EdytujSwiadectwoToolButtonClick();
        EXPECT_TRUE(texts().empty()) << (texts().empty() ? "" : QString::fromStdWString(texts()[0]).left(300).toStdString());
        EXPECT_TRUE(rowsOf(tmpFile(), table)["WELMINENIE 2/" + memo] == shown);
        // And the saved memo loads again into its window.
        selectCert("Nowak Anna", 2);
        EXPECT_TRUE(w2->text(QString::fromStdString(memo)).toStdString() == shown);
        // Cut whole and put back by undo, it is stored as it was.
        typing.push_back([&] {
            auto* m = qobject_cast<forms::MemoEdit*>(w2->findComponent(QString::fromStdString(memo)));
            for (int k : {int(Qt::Key_A), int(Qt::Key_X), int(Qt::Key_Z)}) QTest::keyClick(m, Qt::Key(k), Qt::ControlModifier);
        });
        main->EdytujSwiadectwoToolButtonClick();
        EXPECT_TRUE(texts().empty());
        EXPECT_TRUE(rowsOf(tmpFile(), table)["WELMINENIE 2/" + memo] == shown);
    }
}
