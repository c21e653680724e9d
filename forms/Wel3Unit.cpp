/*
 * Gives form 3 its widget on the shared base class, built from form 3's table with a true flag,
 * and supplies the list of template fields that form 3 fills.
 */
#include "forms/Wel3Unit.h"

#include "forms/FormTables.h"

TFWel3* FWel3 = nullptr;

TFWel3::TFWel3(QWidget* parent) : TFWelBase(forms::wel3Def(), true, parent) {}

const std::vector<forms::TemplateCopy>& TFWel3::templateCopies() const {
    // Each pair takes a template field tagged WEL3 into the form's own STR1 edit of the same stem.
    // The vector is a function-local static, built once and returned by reference, so all callers
    // share one list.
    static const std::vector<forms::TemplateCopy> copies{
        {"ZMIENNA_UkonczylKurs1_WEL3_DATA_EDIT", "ZMIENNA_UkonczylKurs1_STR1_DATA_EDIT"},
        {"ZMIENNA_UkonczylKurs2_WEL3_DATA_EDIT", "ZMIENNA_UkonczylKurs2_STR1_DATA_EDIT"},
        {"ZMIENNA_WyodrebnionejWZawodzie_WEL3_DATA_EDIT", "ZMIENNA_WyodrebnionejWZawodzie_STR1_DATA_EDIT"},
        {"ZMIENNA_WymiarGodzin_WEL3_DATA_EDIT", "ZMIENNA_WymiarGodzin_STR1_DATA_EDIT"},
        {"ZMIENNA_ProwadzonyPrzez1_WEL3_DATA_EDIT", "ZMIENNA_ProwadzonyPrzez1_STR1_DATA_EDIT"},
        {"ZMIENNA_ProwadzonyPrzez2_WEL3_DATA_EDIT", "ZMIENNA_ProwadzonyPrzez2_STR1_DATA_EDIT"},
        {"ZMIENNA_Miejscowosc_WEL3_DATA_EDIT", "ZMIENNA_Miejscowosc_STR1_DATA_EDIT"},
        {"ZMIENNA_Nr_WEL3_DATA_EDIT", "ZMIENNA_Nr_STR1_DATA_EDIT"},
        {"ZMIENNA_Rok_WEL3_DATA_EDIT", "ZMIENNA_Rok_STR1_DATA_EDIT"},
    };
    return copies;
}
