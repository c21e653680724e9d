// Forms 8 and 9: the button "Wczytaj dane z szablonu" copies the stored
// school-data template into the form by a fixed list; the learner fields stay.
#include "forms49_support.h"

#include <QToolButton>

using namespace formstest;

namespace {

// One entry of a template copy list: the source field in the template form and the field of form 8
// or 9 that receives its text.
struct Copy {
    const char* from;  // template form
    const char* to;    // certificate form
};

// Every pair here uses the same name on both sides. Any data field of form 8 not named as a target
// must keep what was typed.
const std::vector<Copy> kForm8{
    {"ZMIENNA_MiejscePracy_STR1_DATA_EDIT", "ZMIENNA_MiejscePracy_STR1_DATA_EDIT"},
    {"ZMIENNA_DataSzkolenia_STR1_DATA_EDIT", "ZMIENNA_DataSzkolenia_STR1_DATA_EDIT"},
    {"ZMIENNA_UczestniczylW_STR1_DATA_EDIT", "ZMIENNA_UczestniczylW_STR1_DATA_EDIT"},
    {"ZMIENNA_OpisSzkolenia1_STR1_DATA_EDIT", "ZMIENNA_OpisSzkolenia1_STR1_DATA_EDIT"},
    {"ZMIENNA_OpisSzkolenia2_STR1_DATA_EDIT", "ZMIENNA_OpisSzkolenia2_STR1_DATA_EDIT"},
    {"ZMIENNA_OpisSzkolenia3_STR1_DATA_EDIT", "ZMIENNA_OpisSzkolenia3_STR1_DATA_EDIT"},
    {"ZMIENNA_OpisSzkolenia4_STR1_DATA_EDIT", "ZMIENNA_OpisSzkolenia4_STR1_DATA_EDIT"},
    {"ZMIENNA_WWymiarze_STR1_DATA_EDIT", "ZMIENNA_WWymiarze_STR1_DATA_EDIT"},
    {"ZMIENNA_IndexFormy_STR1_DATA_EDIT", "ZMIENNA_IndexFormy_STR1_DATA_EDIT"},
    {"ZMIENNA_Nr_STR1_DATA_EDIT", "ZMIENNA_Nr_STR1_DATA_EDIT"},
    {"ZMIENNA_OpisOrganizatora1_STR1_DATA_EDIT", "ZMIENNA_OpisOrganizatora1_STR1_DATA_EDIT"},
    {"ZMIENNA_OpisOrganizatora2_STR1_DATA_EDIT", "ZMIENNA_OpisOrganizatora2_STR1_DATA_EDIT"},
    {"ZMIENNA_OpisOrganizatora3_STR1_DATA_EDIT", "ZMIENNA_OpisOrganizatora3_STR1_DATA_EDIT"},
    {"ZMIENNA_OpisOrganizatora4_STR1_DATA_EDIT", "ZMIENNA_OpisOrganizatora4_STR1_DATA_EDIT"},
    {"ZMIENNA_MiejscowoscData_STR1_DATA_EDIT", "ZMIENNA_MiejscowoscData_STR1_DATA_EDIT"},
};

// Only one pair renames a field: the template's "ZMIENNA_Miejscowosc_WEL9_STR1_DATA_EDIT" fills
// form 9's "ZMIENNA_Miejscowosc_STR1_DATA_EDIT". The first test checks this pair again at its end.
const std::vector<Copy> kForm9{
    {"ZMIENNA_UkonczylOpis1_STR1_DATA_EDIT", "ZMIENNA_UkonczylOpis1_STR1_DATA_EDIT"},
    {"ZMIENNA_UkonczylOpis2_STR1_DATA_EDIT", "ZMIENNA_UkonczylOpis2_STR1_DATA_EDIT"},
    {"ZMIENNA_ZorganizowaneWFormie_STR1_DATA_EDIT", "ZMIENNA_ZorganizowaneWFormie_STR1_DATA_EDIT"},
    {"ZMIENNA_Przez_STR1_DATA_EDIT", "ZMIENNA_Przez_STR1_DATA_EDIT"},
    {"ZMIENNA_WOkresieOdDnia_STR1_DATA_EDIT", "ZMIENNA_WOkresieOdDnia_STR1_DATA_EDIT"},
    {"ZMIENNA_WOkresieDoDnia_STR1_DATA_EDIT", "ZMIENNA_WOkresieDoDnia_STR1_DATA_EDIT"},
    {"ZMIENNA_CelemSzkoleniaBylo1_STR1_DATA_EDIT", "ZMIENNA_CelemSzkoleniaBylo1_STR1_DATA_EDIT"},
    {"ZMIENNA_CelemSzkoleniaBylo2_STR1_DATA_EDIT", "ZMIENNA_CelemSzkoleniaBylo2_STR1_DATA_EDIT"},
    {"ZMIENNA_Miejscowosc_WEL9_STR1_DATA_EDIT", "ZMIENNA_Miejscowosc_STR1_DATA_EDIT"},
    {"ZMIENNA_DataWystawienia_STR1_DATA_EDIT", "ZMIENNA_DataWystawienia_STR1_DATA_EDIT"},
    {"ZMIENNA_NrWelminenia_STR1_DATA_EDIT", "ZMIENNA_NrWelminenia_STR1_DATA_EDIT"},
};

class Forms49TemplateTest : public Forms49Test {
protected:
    struct FormCopies {
        int form;
        const std::vector<Copy>* copies;
    };
    std::vector<FormCopies> cases() { return {{8, &kForm8}, {9, &kForm9}}; }

    // Both forms name their template button SpeedButton1. Any number other than 8 gives form 9's
    // button.
    QToolButton* button(int n) { return n == 8 ? w8->SpeedButton1 : w9->SpeedButton1; }

    // Stores a template whose every field of both lists holds "<prefix><field>".
    void storeTemplate(const char* prefix) {
        // The sources of both lists are written before one save, so a single stored template
        // serves forms 8 and 9. Each value ends in its source's name, so a target's text shows
        // which source it came from.
        for (const auto* list : {&kForm8, &kForm9})
            for (const Copy& c : *list) setText(szk.get(), c.from, U(prefix) + QString::fromLatin1(c.from));
        szk->vFunSaveTemplate();
        // The save must finish without showing any dialog.
        ASSERT_TRUE(dialogs.shown.empty());
    }
    // The user's typing in every data field of the form.
    void typeEverywhere(forms::TFWelMember* f) {
        // Every data field gets the same typed text, so a field the button leaves alone still
        // shows "wpisane".
        for (const std::string& name : dataNames(f->formDef())) setText(f, name, U("wpisane"));
    }
    // Matches targets only. A source name that differs from its target, like form 9's town field,
    // is not found under the source name.
    static bool inList(const std::vector<Copy>& list, const std::string& name) {
        for (const Copy& c : list)
            if (name == c.to) return true;
        return false;
    }
};

TEST_F(Forms49TemplateTest, ButtonCopiesTheTemplateByItsList) {
    storeTemplate("szablon ");
    szk->vFunClearForm();  // what the template form holds does not count, only what is stored
    for (const FormCopies& fc : cases()) {
        SCOPED_TRACE(fc.form);
        forms::TFWelMember* f = form(fc.form);
        typeEverywhere(f);
        // Here the button is clicked, which goes through its signal. The next test calls the slot
        // directly.
        button(fc.form)->click();
        for (const std::string& name : dataNames(f->formDef())) {
            SCOPED_TRACE(name);
            const Copy* copy = nullptr;
            // The copy is looked up by target name. Each target appears once in its list, so at
            // most one entry matches.
            for (const Copy& c : *fc.copies)
                if (name == c.to) copy = &c;
            if (copy)
                EXPECT_EQ(text(f, name), U("szablon ") + QString::fromLatin1(copy->from));
            else
                EXPECT_EQ(text(f, name), U("wpisane"));  // learner fields stay
        }
    }
    EXPECT_EQ(text(w9.get(), "ZMIENNA_Miejscowosc_STR1_DATA_EDIT"),
              U("szablon ZMIENNA_Miejscowosc_WEL9_STR1_DATA_EDIT"));
}

TEST_F(Forms49TemplateTest, AnEmptyTemplateEmptiesTheListedFields) {
    // The first store gives each source its own name as text. The sources are then emptied and
    // saved again, so the stored template exists but holds only empty values.
    storeTemplate("");
    for (const auto* list : {&kForm8, &kForm9})
        for (const Copy& c : *list) setText(szk.get(), c.from, QString());
    szk->vFunSaveTemplate();
    for (const FormCopies& fc : cases()) {
        SCOPED_TRACE(fc.form);
        forms::TFWelMember* f = form(fc.form);
        typeEverywhere(f);
        f == w8.get() ? w8->SpeedButton1Click() : w9->SpeedButton1Click();
        for (const std::string& name : dataNames(f->formDef()))
            EXPECT_EQ(text(f, name), inList(*fc.copies, name) ? QString() : U("wpisane")) << name;
    }
    // An empty stored template causes no message. Only a missing template does, as the last test
    // shows.
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(Forms49TemplateTest, TheButtonStoresNothing) {
    storeTemplate("szablon ");
    w8->SpeedButton1Click();
    // The click triggers no save of any form.
    EXPECT_EQ(saves, 0);
    // the values reach the rows only through the next collect (OK)
    RecordList<structDataRow> rows;
    // The copied value first reaches a row when the form is collected. The row holds it in the
    // program's code page, hence testenv::A.
    w8->bFunFormToList(&rows);
    bool found = false;
    for (const auto& r : rows)
        if (r->comp_name == "ZMIENNA_Nr_STR1_DATA_EDIT") found = r->value == testenv::A("szablon ZMIENNA_Nr_STR1_DATA_EDIT");
    EXPECT_TRUE(found);
}

TEST_F(Forms49TemplateTest, WithoutASavedTemplateTheButtonsSaySoAndChangeNothing) {
    // A fresh account: the templates file holds no template yet.
    forms::TFWelBase* all[] = {w1.get(), w2.get(), w3.get(), w8.get(), w9.get()};
    for (forms::TFWelBase* f : all) {
        SCOPED_TRACE(f->windowTitle().toStdString());
        std::vector<std::string> names = dataNames(f->formDef());
        for (const std::string& name : names) setText(f, name, U("wpisane"));
        std::vector<QString> before;
        for (const std::string& name : names) before.push_back(text(f, name));
        // The dialog record is cleared before each form, so the count of 1 applies to that form
        // alone.
        dialogs.clear();
        f->WczytajSzablonDanychSzkolyButtonClick();
        // Every data field still holds exactly what it held before the click.
        for (std::size_t i = 0; i < names.size(); ++i) EXPECT_EQ(text(f, names[i]), before[i]) << names[i];
        ASSERT_EQ(dialogs.shown.size(), 1u);
        // The message must contain the phrase saying the template has not yet been created.
        EXPECT_NE(dialogs.shown[0].text.find(L"nie zosta\u0142 jeszcze utworzony"), std::wstring::npos);
    }
}

}  // namespace
