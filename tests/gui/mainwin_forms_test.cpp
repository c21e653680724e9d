// The main road with the program's own learner and certificate forms: the
// forms' OK buttons save through the main window, and a learner loads into
// every form.
#include <QComboBox>
#include <QLineEdit>

#include <map>

#include "MainWinFixture.h"
#include "forms/DaneSzkoly.h"
#include "forms/DaneUczniaUnit.h"
#include "forms/Wel1Unit.h"
#include "forms/Wel2Unit.h"
#include "forms/WelBase.h"

using namespace mwtest;
using namespace testenv;
using platform::Answer;

namespace {

class ProgramFormsTest : public MainWindowTest {
protected:
    std::deque<std::function<void()>> typing;  // what the user does in the next shown form

    void SetUp() override {
        MainWindowTest::SetUp();
        app::dataForms() = app::FormSet{};
        ASSERT_EQ(app::createSchoolAndLearnerForms(), 2);
        ASSERT_EQ(app::createCertificateForms(), 9);
        app::FormSet& set = app::dataForms();
        // Shown "modally": the scripted typing, then the form's own OK.
        set.learner.showModal = [this] {
            shownForms.push_back("learner");
            FDaneUcznia->setResult(0);
            if (!typing.empty()) {
                typing.front()();
                typing.pop_front();
                FDaneUcznia->OKButtonClick();
            }
            return FDaneUcznia->result();
        };
        for (int i = 0; i < 9; ++i) {
            app::DataForm& slot = set.cert[i];
            auto* form = static_cast<forms::TFWelBase*>(slot.form());
            slot.showModal = [this, form] {
                form->setResult(0);
                if (!typing.empty()) {
                    typing.front()();
                    typing.pop_front();
                    form->OKButtonClick();
                }
                return form->result();
            };
        }
        ASSERT_TRUE(start());
        dialogs.clear();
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

}  // namespace
