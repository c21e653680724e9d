/*
 * Builds form 9 from its table with lists of its own. Three edits are assembled from pairs of
 * learner fields, and eleven are filled from the school-data template, including the town, which
 * the template holds under a WEL9 name. The constructor then reorders tab focus so the 14 edits
 * are visited down the page.
 */
#include "forms/Wel9Unit.h"

#include "forms/Wel49Tables.h"

TFWel9* FWel9 = nullptr;

namespace {

// Each entry names the form edit, then two learner fields and the text placed between them.
// UrodzonyDnia and UrodzonyRok are joined with a space, and UrodzonyMiasto and UrodzonyWoj with a
// comma and a space.
const std::vector<forms::LearnerCopy> kLearner{
    {"ZMIENNA_ImieNazwisko_STR1_DATA_EDIT", "Imie_DATA_EDIT", " ", "Nazwisko_DATA_EDIT"},
    {"ZMIENNA_UrodzonyDnia_STR1_DATA_EDIT", "UrodzonyDnia_DATA_EDIT", " ", "UrodzonyRok_DATA_COMBOBOX"},
    {"ZMIENNA_UrodzonyW_STR1_DATA_EDIT", "UrodzonyMiasto_DATA_COMBOBOX", ", ", "UrodzonyWoj_DATA_COMBOBOX"},
};

// The template's town has a name of its own; every other field goes into the
// field of the same name.
const std::vector<forms::TemplateCopy> kTemplate{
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

}  // namespace

// Form 8 passes the same four numbers. The town edit, at y 576, comes after the second goal line
// at y 476. The date of issue follows on the same row at x 352, and then the register number at y
// 645.
TFWel9::TFWel9(QWidget* parent) : TFWelMember(forms::wel9Def(), {566, 6, 676, 6}, kLearner, kTemplate, parent) {
    // Top to bottom down the page; the town, stored first, is visited with the date of issue.
    setTabOrder({"ZMIENNA_ImieNazwisko_STR1_DATA_EDIT", "ZMIENNA_UrodzonyDnia_STR1_DATA_EDIT",
                 "ZMIENNA_UrodzonyW_STR1_DATA_EDIT", "ZMIENNA_UkonczylOpis1_STR1_DATA_EDIT",
                 "ZMIENNA_UkonczylOpis2_STR1_DATA_EDIT", "ZMIENNA_ZorganizowaneWFormie_STR1_DATA_EDIT",
                 "ZMIENNA_Przez_STR1_DATA_EDIT", "ZMIENNA_WOkresieOdDnia_STR1_DATA_EDIT",
                 "ZMIENNA_WOkresieDoDnia_STR1_DATA_EDIT", "ZMIENNA_CelemSzkoleniaBylo1_STR1_DATA_EDIT",
                 "ZMIENNA_CelemSzkoleniaBylo2_STR1_DATA_EDIT", "ZMIENNA_Miejscowosc_STR1_DATA_EDIT",
                 "ZMIENNA_DataWystawienia_STR1_DATA_EDIT", "ZMIENNA_NrWelminenia_STR1_DATA_EDIT"});
}
