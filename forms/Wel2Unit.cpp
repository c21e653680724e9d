/*
 * Gives form 2 its behaviour on top of TFWelBase, using the definition from wel2Def. The base
 * copies the learner fields listed in learnerCopies. The override then writes the birth year in
 * the two-digit form the blank needs, converting between wide and narrow text through the
 * classFunction object from forms::lib(). vFunFixUps pads empty additional entries, and
 * templateCopies lists name pairs for page 1 and the subject memos, built once.
 */
#include "forms/Wel2Unit.h"

#include <string>

#include "forms/FormServices.h"
#include "forms/FormTables.h"
#include "storage/classFunction.h"

TFWel2* FWel2 = nullptr;

namespace {
// The three additional page-1 entries, read by both vFunFixUps and templateCopies.
const char* const kExtra[3] = {"ZMIENNA_DodatkowyWpis1_STR1_DATA_EDIT", "ZMIENNA_DodatkowyWpis2_STR1_DATA_EDIT",
                               "ZMIENNA_DodatkowyWpis3_STR1_DATA_EDIT"};
}

TFWel2::TFWel2(QWidget* parent) : TFWelBase(forms::wel2Def(), true, parent) {}

const std::vector<forms::LearnerCopy>& TFWel2::learnerCopies() const {
    // The birth year is not listed, because it needs trimming; vFunCopyLearnerData writes it
    // instead.
    static const std::vector<forms::LearnerCopy> copies{
        {"ZMIENNA_ImieNazwisko_STR1_DATA_EDIT", "Imie_DATA_EDIT", " ", "Nazwisko_DATA_EDIT"},
        {"ZMIENNA_UrWDniu_STR1_DATA_EDIT", "UrodzonyDnia_DATA_EDIT", nullptr, nullptr},
        {"ZMIENNA_UrW_STR1_DATA_EDIT", "UrodzonyMiasto_DATA_COMBOBOX", nullptr, nullptr},
        {"ZMIENNA_UrodzonyWoj_STR1_DATA_EDIT", "UrodzonyWoj_DATA_COMBOBOX", nullptr, nullptr},
    };
    return copies;
}

void TFWel2::vFunCopyLearnerData() {
    TFWelBase::vFunCopyLearnerData();
    // The blank prints "19" before the year: a four-character year loses its first two.
    classFunction& f = forms::lib();
    std::string year = f.strFunWideToAnsi(learnerText("UrodzonyRok_DATA_COMBOBOX").toStdWString());
    // For example, 1980 becomes 80, printed after the form's "19". A year of any other length,
    // empty included, is written unchanged. The length is counted on the narrow string after
    // conversion.
    if (year.size() == 4) year.erase(0, 2);
    set("ZMIENNA_UrodzonyRok_STR1_DATA_EDIT", QString::fromStdWString(f.wstrFunAnsiToWide(year)));
}

// Only an edit that is exactly empty gets the space; typed text is left as it is.
void TFWel2::vFunFixUps() {
    // One space is not empty to the renderer, so no strike line is drawn there.
    for (const char* n : kExtra)
        if (get(n).isEmpty()) set(n, QStringLiteral(" "));
}

const std::vector<forms::TemplateCopy>& TFWel2::templateCopies() const {
    static const std::vector<forms::TemplateCopy> copies = [] {
        std::vector<forms::TemplateCopy> v;
        auto same = [&v](const char* n) { v.push_back({n, n}); };
        same("ZMIENNA_PelnaNazwaKursu1_STR1_DATA_EDIT");
        same("ZMIENNA_PelnaNazwaKursu2_STR1_DATA_EDIT");
        same("ZMIENNA_ZorganizowanegoPrzez_STR1_DATA_EDIT");
        // These are the only pairs with different names. Each first name ends in 2 and has no edit
        // on this form; it is paired with this form's matching date edit.
        v.push_back({"ZMIENNA_OdDnia2_STR1_DATA_EDIT", "ZMIENNA_OdDnia_STR1_DATA_EDIT"});
        v.push_back({"ZMIENNA_OdRok2_STR1_DATA_EDIT", "ZMIENNA_OdRok_STR1_DATA_EDIT"});
        v.push_back({"ZMIENNA_DoDnia2_STR1_DATA_EDIT", "ZMIENNA_DoDnia_STR1_DATA_EDIT"});
        v.push_back({"ZMIENNA_DoRok2_STR1_DATA_EDIT", "ZMIENNA_DoRok_STR1_DATA_EDIT"});
        for (const char* n : {"ZMIENNA_CelemKursuBylo1_STR1_DATA_EDIT", "ZMIENNA_CelemKursuBylo2_STR1_DATA_EDIT",
                              "ZMIENNA_KomisjaEgzaminacyjna1_STR1_DATA_EDIT",
                              "ZMIENNA_KomisjaEgzaminacyjna2_STR1_DATA_EDIT",
                              "ZMIENNA_KomisjaEgzaminacyjna3_STR1_DATA_EDIT", "ZMIENNA_WelNr_STR1_DATA_EDIT",
                              "ZMIENNA_KierownikKursu_STR1_DATA_EDIT", "ZMIENNA_DyrektorKierownikKursu_STR1_DATA_EDIT",
                              "ZMIENNA_DataWystawieniaWelminenia_STR1_DATA_EDIT",
                              "ZMIENNA_RokWystawieniaWelminenia_STR1_DATA_EDIT"})
            same(n);
        for (const char* n : kExtra) same(n);
        // The subject memos, column by column; rows 1 to 14, then the two totals.
        static std::vector<std::string> names;
        // Exactly 56 memos for rows 1 to 14, plus the two row-15 hours totals. Lp15 is locked and
        // row 15 has no name memo, so neither is listed.
        names.reserve(58);
        for (const char* word : {"Lp", "NazwaPrzedmiotu", "GodzinTeoretycznych", "GodzinPraktycznych"})
            for (int r = 1; r <= 14; ++r)
                names.push_back(std::string("ZMIENNA_") + word + std::to_string(r) + "_STR2_DATA_MEMO");
        names.push_back("ZMIENNA_GodzinTeoretycznych15_STR2_DATA_MEMO");
        names.push_back("ZMIENNA_GodzinPraktycznych15_STR2_DATA_MEMO");
        for (const std::string& n : names) same(n.c_str());
        return v;
    }();
    return copies;
}
