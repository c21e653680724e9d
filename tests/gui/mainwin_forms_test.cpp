// The main road with the program's own learner and certificate forms: the
// forms' OK buttons save through the main window, and a learner loads into
// every form.
#include <QComboBox>
#include <QLineEdit>

#include "MainWinFixture.h"
#include "forms/DaneSzkoly.h"
#include "forms/DaneUczniaUnit.h"
#include "forms/Wel1Unit.h"
#include "forms/Wel2Unit.h"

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
            auto* form = static_cast<forms::TFWelBase*>(slot.dialog);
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

}  // namespace
