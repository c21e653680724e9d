// Certificate forms 1 to 3: learner copies, sex endings, legal lines, the
// two-digit year and one-space rules, template copy lists and sample data.
#include <QLineEdit>

#include <set>

#include "forms/FormTables.h"
#include "forms_support.h"

using namespace formstest;

namespace {

class CertificatesTest : public FormsTest {
protected:
    // Loading an empty list still runs the learner copies. These tests fill the learner fields of
    // forms 1 to 3 this way.
    void loadAll() {
        RecordList<structDataRow> none;
        w1->vFunListToForm(&none);
        w2->vFunListToForm(&none);
        w3->vFunListToForm(&none);
    }
    // Every copy source of the template form gets a text of its own and the
    // template is stored, so the button reads it back from the file.
    void storeTemplate(bool filled) {
        szk->show();  // a show reloads the stored template
        for (int i = 0; i < szk->componentCount(); ++i) {
            QString n = szk->componentName(i);
            // Every edit and memo of the template form gets "T:<its name>" or, when filled is
            // false, an empty text.
            if (n.contains("_DATA_EDIT") || n.contains("_DATA_MEMO")) szk->setText(n, filled ? "T:" + n : QString());
        }
        szk->vFunSaveTemplate();
        // The save is expected to hide the template form.
        ASSERT_FALSE(szk->isVisible());
        // After the save the template form is emptied, so any value a button copies must come from
        // the stored template.
        szk->vFunClearForm();
    }
};

// Form 1's learner fields. The template test checks that no template copy targets any of them.
const char* const kLearnerEdits1[] = {"ZMIENNA_ImieNazwisko_STR1_DATA_EDIT", "ZMIENNA_DataUrodzenia_STR1_DATA_EDIT",
                                      "ZMIENNA_UrodzonyRok_STR1_DATA_EDIT", "ZMIENNA_UrodzonyMiasto_STR1_DATA_EDIT",
                                      "ZMIENNA_UrodzonyWoj_STR1_DATA_EDIT", "ZMIENNA_PanI_STR1_DATA_EDIT",
                                      "ZMIENNA_UrodzonyA_STR1_DATA_EDIT", "ZMIENNA_UkonczylA_STR1_DATA_EDIT"};

}  // namespace

TEST_F(CertificatesTest, Form1CopiesTheLearnerWithSexEndings) {
    struct Case {
        const char* first;
        const char* last;
        int sex;  // -1 none chosen, 0 kobieta, 1 mężczyzna
        const char* fullName;
        const char* pan;
        const char* urodzony;
        const char* ukonczyl;
    } cases[] = {
        {"Jan", "Kowalski", 1, "Jan Kowalski", "", "y", ""},
        {"Anna", "Nowak", 0, "Anna Nowak", "i", "a", "a"},
        {"Anna", "Nowak", -1, "Anna Nowak", "i", "a", "a"},
        {"", "Nowak", 0, " Nowak", "i", "a", "a"},
        {"Żaneta", "", 0, "Żaneta ", "i", "a", "a"},
    };
    for (const Case& c : cases) {
        learner(c.first, c.last, c.sex, "1 stycznia", "1996 r.", "Łódź", "łódzkie");
        loadAll();
        EXPECT_EQ(w1->text("ZMIENNA_ImieNazwisko_STR1_DATA_EDIT"), U(c.fullName));
        EXPECT_EQ(w1->text("ZMIENNA_PanI_STR1_DATA_EDIT"), U(c.pan)) << c.first << c.sex;
        EXPECT_EQ(w1->text("ZMIENNA_UrodzonyA_STR1_DATA_EDIT"), U(c.urodzony)) << c.first << c.sex;
        EXPECT_EQ(w1->text("ZMIENNA_UkonczylA_STR1_DATA_EDIT"), U(c.ukonczyl)) << c.first << c.sex;
        EXPECT_EQ(w1->text("ZMIENNA_DataUrodzenia_STR1_DATA_EDIT"), U("1 stycznia"));
        EXPECT_EQ(w1->text("ZMIENNA_UrodzonyRok_STR1_DATA_EDIT"), U("1996 r."));
        EXPECT_EQ(w1->text("ZMIENNA_UrodzonyMiasto_STR1_DATA_EDIT"), U("Łódź"));
        EXPECT_EQ(w1->text("ZMIENNA_UrodzonyWoj_STR1_DATA_EDIT"), U("łódzkie"));
    }
}

TEST_F(CertificatesTest, Form1LegalLinesOnlyWhenEmpty) {
    const QString defaults[4] = {U("Zaświadczenie wydano na podstawie § 6 rozporządzenia Ministra Edukacji i Nauki"),
                                 U("z dnia 3 lutego 2006 r. w sprawie uzyskania i uzupełniania przez osoby dorosłe"),
                                 U("wiedzy ogólnej, umiejętności i kwalifikacji zawodowych w formach pozaszkolnych"),
                                 U("(Dz. U. Nr 31, poz. 215).")};
    RecordList<structDataRow> rows;
    rows.push_back(row("WELMINENIE 1", "ZMIENNA_WelminenieWydano2_STR1_DATA_EDIT", "moja linia"));
    rows.push_back(row("WELMINENIE 1", "ZMIENNA_WelminenieWydano3_STR1_DATA_EDIT", " "));
    rows.push_back(row("WELMINENIE 1", "ZMIENNA_WelminenieWydano4_STR1_DATA_EDIT", ""));
    w1->vFunListToForm(&rows);
    EXPECT_EQ(w1->text("ZMIENNA_WelminenieWydano1_STR1_DATA_EDIT"), defaults[0]);
    EXPECT_EQ(w1->text("ZMIENNA_WelminenieWydano2_STR1_DATA_EDIT"), U("moja linia"));
    EXPECT_EQ(w1->text("ZMIENNA_WelminenieWydano3_STR1_DATA_EDIT"), " ");
    EXPECT_EQ(w1->text("ZMIENNA_WelminenieWydano4_STR1_DATA_EDIT"), defaults[3]);
    // A clear empties them; they come back only with the next load.
    w1->vFunClearForm();
    EXPECT_EQ(w1->text("ZMIENNA_WelminenieWydano1_STR1_DATA_EDIT"), "");
}

TEST_F(CertificatesTest, Form2TwoDigitYearAndOneSpaceEntries) {
    // A year of four digits becomes its last two: "1980" gives "80" and "2001" gives "01".
    // Anything else is copied unchanged: "1996 r.", "98" and "".
    const char* years[][2] = {{"1980", "80"}, {"2001", "01"}, {"1996 r.", "1996 r."}, {"", ""}, {"98", "98"}};
    for (const auto& y : years) {
        learner("Jan", "Kowalski", 1, "2 lutego", y[0], "Gdańsk", "pomorskie");
        RecordList<structDataRow> none;
        w2->vFunListToForm(&none);
        EXPECT_EQ(w2->text("ZMIENNA_UrodzonyRok_STR1_DATA_EDIT"), U(y[1])) << y[0];
    }
    // These checks read the fields left by the last pass of the loop.
    EXPECT_EQ(w2->text("ZMIENNA_ImieNazwisko_STR1_DATA_EDIT"), "Jan Kowalski");
    EXPECT_EQ(w2->text("ZMIENNA_UrWDniu_STR1_DATA_EDIT"), "2 lutego");
    EXPECT_EQ(w2->text("ZMIENNA_UrW_STR1_DATA_EDIT"), U("Gdańsk"));
    EXPECT_EQ(w2->text("ZMIENNA_UrodzonyWoj_STR1_DATA_EDIT"), "pomorskie");

    // A DodatkowyWpis field whose value is empty, or which has no row, shows one space. A memo
    // with no row, such as Lp2, and other edits without a row stay empty.
    RecordList<structDataRow> rows;
    rows.push_back(row("WELMINENIE 2", "ZMIENNA_DodatkowyWpis1_STR1_DATA_EDIT", "wpis"));
    rows.push_back(row("WELMINENIE 2", "ZMIENNA_DodatkowyWpis2_STR1_DATA_EDIT", ""));
    rows.push_back(row("WELMINENIE 2", "ZMIENNA_Lp1_STR2_DATA_MEMO", "1"));
    w2->vFunListToForm(&rows);
    EXPECT_EQ(w2->text("ZMIENNA_DodatkowyWpis1_STR1_DATA_EDIT"), "wpis");
    EXPECT_EQ(w2->text("ZMIENNA_DodatkowyWpis2_STR1_DATA_EDIT"), " ");
    EXPECT_EQ(w2->text("ZMIENNA_DodatkowyWpis3_STR1_DATA_EDIT"), " ");
    EXPECT_EQ(w2->text("ZMIENNA_Lp1_STR2_DATA_MEMO"), "1");
    EXPECT_EQ(w2->text("ZMIENNA_Lp2_STR2_DATA_MEMO"), "");
    EXPECT_EQ(w2->text("ZMIENNA_PelnaNazwaKursu1_STR1_DATA_EDIT"), "");
}

TEST_F(CertificatesTest, Form3JoinsTheLearnerTextsAndCopiesThePesel) {
    struct Case {
        const char* first;
        const char* last;
        const char* day;
        const char* year;
        const char* town;
        const char* province;
        const char* pesel;
        const char* name;
        const char* born;
        const char* place;
    } cases[] = {
        {"Jan", "Kowalski", "1 stycznia", "1996 r.", "Łódź", "łódzkie", "96010112345", "Jan Kowalski",
         "1 stycznia 1996 r.", "Łódź, łódzkie"},
        {"", "", "", "", "", "", "", " ", " ", ", "},
    };
    for (const Case& c : cases) {
        learner(c.first, c.last, 0, c.day, c.year, c.town, c.province, c.pesel);
        RecordList<structDataRow> rows;
        // Stored learner values never show: the copies overwrite them.
        rows.push_back(row("WELMINENIE 3", "ZMIENNA_PESEL_STR1_DATA_EDIT", "stary"));
        w3->vFunListToForm(&rows);
        EXPECT_EQ(w3->text("ZMIENNA_ImieNazwisko_STR1_DATA_EDIT"), U(c.name));
        EXPECT_EQ(w3->text("ZMIENNA_DataUrodzenia_STR1_DATA_EDIT"), U(c.born));
        EXPECT_EQ(w3->text("ZMIENNA_MiejsceUrodzenia_STR1_DATA_EDIT"), U(c.place));
        EXPECT_EQ(w3->text("ZMIENNA_PESEL_STR1_DATA_EDIT"), U(c.pesel));
    }
    // Joined texts pass through the program's code page; the PESEL copy does not.
    ucz->Imie_DATA_EDIT->setText(U("Ștefan"));
    ucz->NumerPesel_DATA_EDIT->setText(U("Ș1"));
    RecordList<structDataRow> none;
    w3->vFunListToForm(&none);
    EXPECT_EQ(w3->text("ZMIENNA_ImieNazwisko_STR1_DATA_EDIT"), U("?tefan "));
    EXPECT_EQ(w3->text("ZMIENNA_PESEL_STR1_DATA_EDIT"), U("Ș1"));
}

TEST_F(CertificatesTest, TemplateButtonsCopyTheirListsAndLeaveTheRestAlone) {
    struct FormCase {
        forms::TFWelBase* form;
        std::size_t copies;
        // Each case gives the exact size of the form's copy list and the fields the list must not
        // target.
        std::vector<const char*> untouched;  // learner fields and listed exceptions
    } cases[] = {
        {w1.get(), 95, {"ZMIENNA_MENiS_STR1_DATA_EDIT"}},
        {w2.get(), 78, {"ZMIENNA_IUkonczylKursZWynOgolnym_STR1_DATA_EDIT", "ZMIENNA_Lp15_STR2_DATA_MEMO",
                        "ZMIENNA_UrWDniu_STR1_DATA_EDIT", "ZMIENNA_UrW_STR1_DATA_EDIT"}},
        {w3.get(), 9, {"ZMIENNA_PESEL_STR1_DATA_EDIT", "ZMIENNA_MiejsceUrodzenia_STR1_DATA_EDIT"}},
    };
    for (auto& c : cases) {
        // No form may copy into the full name, and form 1 must not copy into any of its learner
        // edits either.
        c.untouched.push_back("ZMIENNA_ImieNazwisko_STR1_DATA_EDIT");
        if (c.form == w1.get())
            for (const char* n : kLearnerEdits1) c.untouched.push_back(n);
    }
    // The empty run shows that an empty stored value overwrites the typed text instead of being
    // skipped.
    for (bool filled : {true, false}) {
        storeTemplate(filled);
        for (auto& c : cases) {
            const auto& list = c.form->templateCopies();
            ASSERT_EQ(list.size(), c.copies);
            std::set<std::string> targets;
            for (const auto& copy : list) {
                targets.insert(copy.to);
                // Targets are typed over before the click, so both runs prove the button
                // overwrites them.
                c.form->setText(copy.to, "typed");
                // Every source named in a list must exist as a component of the template form.
                ASSERT_NE(szk->findComponent(QString::fromLatin1(copy.from)), nullptr) << copy.from;
            }
            for (const char* n : c.untouched) {
                EXPECT_EQ(targets.count(n), 0u) << n;
                c.form->setText(n, "mine");
            }
            c.form->WczytajSzablonDanychSzkolyButtonClick();
            for (const auto& copy : list)
                EXPECT_EQ(c.form->text(copy.to), filled ? "T:" + QString::fromLatin1(copy.from) : QString()) << copy.to;
            for (const char* n : c.untouched) EXPECT_EQ(c.form->text(n), "mine") << n;
        }
    }
    // Form 1's place of issue comes from the template's town; form 2's dates from the "2" edits.
    EXPECT_EQ(std::string(w1->templateCopies()[11].from), "ZMIENNA_Miejscowosc_STR1_DATA_EDIT");
    EXPECT_EQ(std::string(w1->templateCopies()[11].to), "ZMIENNA_MiejscowoscWel1_STR1_DATA_EDIT");
    EXPECT_EQ(std::string(w2->templateCopies()[3].from), "ZMIENNA_OdDnia2_STR1_DATA_EDIT");
    // No run shows a dialog, because a template was stored before each click.
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(CertificatesTest, TemplateButtonDiscardsUnsavedTypingInTheTemplateForm) {
    storeTemplate(true);
    szk->setText("ZMIENNA_Nr_WEL3_DATA_EDIT", "unsaved");
    // The template form holds unsaved typing, yet the button still copies the stored "T:" value.
    // It reads the stored template, not the form's controls.
    w3->WczytajSzablonDanychSzkolyButtonClick();
    EXPECT_EQ(w3->text("ZMIENNA_Nr_STR1_DATA_EDIT"), "T:ZMIENNA_Nr_WEL3_DATA_EDIT");
}

TEST_F(CertificatesTest, SampleDataFillsEveryFieldButTheLegalLines) {
    w1->vFunClearForm();
    w1->vFunFillSampleData();
    int filled = 0;
    for (int i = 0; i < w1->componentCount(); ++i) {
        QString n = w1->componentName(i);
        // Only names containing "_DATA_EDIT" are counted. Memos and other controls are left out of
        // the total.
        if (!n.contains("_DATA_EDIT")) continue;
        // The legal lines stay empty, since the form was cleared and the sample data skips them.
        // Every other edit counts toward the 100 when it is not empty.
        if (n.contains("WelminenieWydano"))
            EXPECT_EQ(w1->text(n), "") << n.toStdString();
        else if (!w1->text(n).isEmpty())
            ++filled;
    }
    EXPECT_EQ(filled, 100);
    // Sample texts are fixed words: the name field gets "imię i nazwisko", a row's number field
    // "Lp", and its hours field "godziny".
    EXPECT_EQ(w1->text("ZMIENNA_ImieNazwisko_STR1_DATA_EDIT"), U("imię i nazwisko"));
    EXPECT_EQ(w1->text("ZMIENNA_MiejscowoscWel1_STR1_DATA_EDIT"), "miejscowosc");
    EXPECT_EQ(w1->text("ZMIENNA_NazwaZajec25_STR2_DATA_EDIT"), "przedmiot");
    EXPECT_EQ(w1->text("ZMIENNA_WymiarGodzin7_STR2_DATA_EDIT"), "godziny");
    EXPECT_EQ(w1->text("ZMIENNA_Lp1_STR2_DATA_EDIT"), "Lp");
}
