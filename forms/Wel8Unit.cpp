/*
 * Builds form 8 with its own lists instead of the shared PESEL set. One learner entry fills the
 * name, and fifteen template entries fill the rest, each template field going into the form field
 * of the same name. Together these cover all 16 edits of its table. The constructor then sets the
 * tab order.
 */
#include "forms/Wel8Unit.h"

#include "forms/Wel49Tables.h"

TFWel8* FWel8 = nullptr;

namespace {

// The name edit is made from Imie_DATA_EDIT and Nazwisko_DATA_EDIT with a space between them. No
// other edit is filled from the learner.
const std::vector<forms::LearnerCopy> kLearner{
    {"ZMIENNA_ImieNazwisko_STR1_DATA_EDIT", "Imie_DATA_EDIT", " ", "Nazwisko_DATA_EDIT"},
};

// Each template field goes into the field of the same name, in this order.
const std::vector<forms::TemplateCopy> kTemplate{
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

}  // namespace

// Form 9 passes the same four numbers. The list follows rising y: name at 46, MiejscePracy at 88,
// DataSzkolenia at 128, UczestniczylW at 168, the four descriptions from 200 to 272, then 300, 332
// and 364, the organiser lines from 424 to 496, and the town and date at 576. Stored order puts
// UczestniczylW before MiejscePracy and DataSzkolenia.
TFWel8::TFWel8(QWidget* parent) : TFWelMember(forms::wel8Def(), {566, 6, 676, 6}, kLearner, kTemplate, parent) {
    // Top to bottom down the page, not in the order the rows are stored.
    setTabOrder({"ZMIENNA_ImieNazwisko_STR1_DATA_EDIT", "ZMIENNA_MiejscePracy_STR1_DATA_EDIT",
                 "ZMIENNA_DataSzkolenia_STR1_DATA_EDIT", "ZMIENNA_UczestniczylW_STR1_DATA_EDIT",
                 "ZMIENNA_OpisSzkolenia1_STR1_DATA_EDIT", "ZMIENNA_OpisSzkolenia2_STR1_DATA_EDIT",
                 "ZMIENNA_OpisSzkolenia3_STR1_DATA_EDIT", "ZMIENNA_OpisSzkolenia4_STR1_DATA_EDIT",
                 "ZMIENNA_WWymiarze_STR1_DATA_EDIT", "ZMIENNA_IndexFormy_STR1_DATA_EDIT",
                 "ZMIENNA_Nr_STR1_DATA_EDIT", "ZMIENNA_OpisOrganizatora1_STR1_DATA_EDIT",
                 "ZMIENNA_OpisOrganizatora2_STR1_DATA_EDIT", "ZMIENNA_OpisOrganizatora3_STR1_DATA_EDIT",
                 "ZMIENNA_OpisOrganizatora4_STR1_DATA_EDIT", "ZMIENNA_MiejscowoscData_STR1_DATA_EDIT"});
}
