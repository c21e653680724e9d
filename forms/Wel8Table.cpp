// Controls of certificate form 8 in declaration order: position and size over
// the page picture (picture pixels), caption or initial text, state, and the
// size and alignment of the shipped calibration entry of each printed control.
#include "forms/Wel49Tables.h"

namespace forms {

namespace {

// Twenty-six rows on page 1: 10 labels and 16 edits, every edit 21 pixels tall with calibration
// size 12. Only the name edit, the single field TFWel8 fills from the learner, has the flags
// false, true, and only the Pan label sets the first of the two trailing flags. The description
// and organiser lines each stack four edits at x 96, 561 pixels wide and 24 pixels apart (y 200 to
// 272 and y 424 to 496), which leaves 3-pixel gaps. The w wymiarze, index formy and Nr labels end
// at x 345 to 347, just left of their edits at x 349.
const ControlDef kControls[] = {
    {"STALY_Pan_STR1_DATA_LABEL", Kind::Label, 1, 216, 43, 33, 23, "Pan", true, false, 0, nullptr, 15, Align::Left, true, false},
    {"STALY_UczestniczylW_STR1_DATA_LABEL", Kind::Label, 1, 127, 167, 88, 20, "uczestniczył w", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"STALY_MiejscePracy_STR1_DATA_LABEL", Kind::Label, 1, 206, 87, 82, 20, "miejsce pracy", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"STALY_WWymiarze_STR1_DATA_LABEL", Kind::Label, 1, 271, 299, 74, 20, "w wymiarze", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"STALY_IndeksOpis1_STR1_DATA_LABEL", Kind::Label, 1, 77, 641, 584, 14, "Podstawa prawna: Rozporządzenia Ministra Edukacji Narodowej z dnia 26 października 2013 r. zmieniające rozporządenie w sprawie", true, false, 0, nullptr, 9, Align::Left, false, false},
    {"STALY_ZorganizowanymPrzez_STR1_DATA_LABEL", Kind::Label, 1, 335, 396, 147, 20, "zorganizowanym przez", true, false, 0, nullptr, 13, Align::Left, false, false},
    {"STALY_Miejscowosc_STR1_DATA_LABEL", Kind::Label, 1, 362, 598, 89, 14, "(miejscowość, data)", true, false, 0, nullptr, 9, Align::Left, false, false},
    {"STALY_IndeksOpis2_STR1_DATA_LABEL", Kind::Label, 1, 77, 657, 430, 14, "placówek doskonalenia nauczycieli. ( Dz. U. Warszawa z dnia 30 października 2012 r., poz. 1196 )", true, false, 0, nullptr, 9, Align::Left, false, false},
    {"STALY_IndexFormy_STR1_DATA_LABEL", Kind::Label, 1, 269, 331, 78, 20, "index formy:", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"STALY_Nr_STR1_DATA_LABEL", Kind::Label, 1, 327, 363, 19, 20, "Nr", true, false, 0, nullptr, 13, Align::Left, false, false},
    {"ZMIENNA_UczestniczylW_STR1_DATA_EDIT", Kind::Edit, 1, 216, 168, 385, 21, "", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"ZMIENNA_WWymiarze_STR1_DATA_EDIT", Kind::Edit, 1, 349, 300, 145, 21, "", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"ZMIENNA_MiejscowoscData_STR1_DATA_EDIT", Kind::Edit, 1, 280, 576, 241, 21, "", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"ZMIENNA_ImieNazwisko_STR1_DATA_EDIT", Kind::Edit, 1, 253, 46, 241, 21, "test", false, true, 0, nullptr, 12, Align::Left, false, false},
    {"ZMIENNA_MiejscePracy_STR1_DATA_EDIT", Kind::Edit, 1, 293, 88, 241, 21, "test", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"ZMIENNA_DataSzkolenia_STR1_DATA_EDIT", Kind::Edit, 1, 181, 128, 380, 21, "test", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"ZMIENNA_IndexFormy_STR1_DATA_EDIT", Kind::Edit, 1, 349, 332, 145, 21, "", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"ZMIENNA_Nr_STR1_DATA_EDIT", Kind::Edit, 1, 349, 364, 145, 21, "", true, false, 0, nullptr, 12, Align::Center, false, false},
    {"ZMIENNA_OpisSzkolenia1_STR1_DATA_EDIT", Kind::Edit, 1, 96, 200, 561, 21, "", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"ZMIENNA_OpisSzkolenia2_STR1_DATA_EDIT", Kind::Edit, 1, 96, 224, 561, 21, "", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"ZMIENNA_OpisSzkolenia3_STR1_DATA_EDIT", Kind::Edit, 1, 96, 248, 561, 21, "", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"ZMIENNA_OpisSzkolenia4_STR1_DATA_EDIT", Kind::Edit, 1, 96, 272, 561, 21, "", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"ZMIENNA_OpisOrganizatora1_STR1_DATA_EDIT", Kind::Edit, 1, 96, 424, 561, 21, "", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"ZMIENNA_OpisOrganizatora2_STR1_DATA_EDIT", Kind::Edit, 1, 96, 448, 561, 21, "", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"ZMIENNA_OpisOrganizatora3_STR1_DATA_EDIT", Kind::Edit, 1, 96, 472, 561, 21, "", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"ZMIENNA_OpisOrganizatora4_STR1_DATA_EDIT", Kind::Edit, 1, 96, 496, 561, 21, "", true, false, 0, nullptr, 12, Align::Left, false, false},
};

}  // namespace

// The definition is a function-local static, built once and shared by reference, and its row
// count, 26, comes from the array size. TFWel8's tab-order list names each of the 16 edits, so an
// edit added to this table also needs adding to that list if it should follow the page order.
const FormDef& wel8Def() {
    // The two pairs are the same as form 9's. The form number 8 and the class name TFWel8 match
    // the class declared in Wel8Unit.h.
    static const FormDef def = {8, "TFWel8", "Zaświadczenie 8", "WELMINENIE 8", 802, 1,
                                {800, 0}, {1000, 0},
                                kControls, sizeof(kControls) / sizeof(kControls[0]), "wel8"};
    return def;
}

}  // namespace forms
