// Controls of certificate form 9 in declaration order: position and size over
// the page picture (picture pixels), caption or initial text, state, and the
// size and alignment of the shipped calibration entry of each printed control.
#include "forms/Wel49Tables.h"

namespace forms {

namespace {

// Thirty-seven rows on page 1: 23 labels and 14 edits, every edit 21 pixels tall with calibration
// size 12. The edits from the name down to the second goal line all end at x 753, including the
// split lines: UrodzonyDnia spans 192 to 449 beside the w label, UrodzonyW spans 496 to 753, and
// the period edits span 192 to 441 and 504 to 753. The three edits TFWel9 fills from the learner
// have false as their first state flag, and of these only the name has true as the second. Only
// the town and date-of-issue edits start empty; the others start as test.
const ControlDef kControls[] = {
    {"STALY_PanPani_STR1_DATA_LABEL", Kind::Label, 1, 64, 147, 61, 20, "Pan / Pani", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"STALY_WelminenieWydano1_STR1_DATA_LABEL", Kind::Label, 1, 61, 513, 558, 16, "Zaświadczenie wydano na podstawie § 16 ust. 3 rozporządzenia Ministra Gospodarki i Pracy z dnia 27 lipca 2004r.", true, false, 0, nullptr, 10, Align::Left, false, false},
    {"STALY_Miejscowosc_STR1_DATA_LABEL", Kind::Label, 1, 154, 598, 66, 14, "(miejscowość)", true, false, 0, nullptr, 9, Align::Left, false, false},
    {"Label1", Kind::Label, 1, 48, 56, 180, 14, "...........................................................", true, false, 0, nullptr, 9, Align::Left, false, false},
    {"STALY_NazwaOrganizatora_STR1_DATA_LABEL", Kind::Label, 1, 61, 68, 141, 11, "( nazwa organizatora szkolenia )", true, false, 0, nullptr, 8, Align::Left, false, false},
    {"STALY_Welminenie_STR1_DATA_LABEL", Kind::Label, 1, 368, 91, 159, 23, "ZAŚWIADCZENIE", true, false, 0, nullptr, 15, Align::Left, true, false},
    {"STALY_OUkonczeniu_STR1_DATA_LABEL", Kind::Label, 1, 232, 115, 452, 20, "o ukończeniu szkolenia w dziedzinie bezpieczeństwa i higieny pracy", true, false, 0, nullptr, 13, Align::Left, true, false},
    {"STALY_UrodzonyDnia_STR1_DATA_LABEL", Kind::Label, 1, 64, 187, 106, 20, "urodzony (a) dnia", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"STALY_UrodzonyW_STR1_DATA_LABEL", Kind::Label, 1, 480, 187, 14, 20, "w", true, false, 0, nullptr, 13, Align::Left, true, false},
    {"STALY_UkonczylA_STR1_DATA_LABEL", Kind::Label, 1, 64, 227, 75, 20, "ukończył (a)", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"STALY_OpisSzkoleniaPodpis_STR1_DATA_LABEL", Kind::Label, 1, 261, 252, 411, 11, "( pełna nazwa szkolenia ( podać rodzaj szkolenia i grupę osób, dla których jest przeznaczone )) ", true, false, 0, nullptr, 8, Align::Left, false, false},
    {"STALY_ZorganizowaneWFormie_STR1_DATA_LABEL", Kind::Label, 1, 64, 315, 146, 20, "zorganizowane w formie", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"STALY_Przez_STR1_DATA_LABEL", Kind::Label, 1, 64, 355, 34, 20, "przez", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"STALY_WOkresieOdDnia_STR1_DATA_LABEL", Kind::Label, 1, 64, 395, 105, 20, "w okresie od dnia", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"STALY_WOkresieDoDnia_STR1_DATA_LABEL", Kind::Label, 1, 448, 395, 50, 20, "do dnia", true, false, 0, nullptr, 13, Align::Left, false, false},
    {"STALY_CelemSzkoleniaBylo_STR1_DATA_LABEL", Kind::Label, 1, 64, 435, 128, 20, "Celem szkolenia było", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"STALY_WelminenieWydano2_STR1_DATA_LABEL", Kind::Label, 1, 61, 537, 527, 16, "w sprawie szkolenia w dziedzinie bezpieczeństwa i higieny pracy ( Dz. U. Nr 180 , poz. 1860, z późn. Zm. ).", true, false, 0, nullptr, 10, Align::Left, false, false},
    {"STALY_Dnia_STR1_DATA_LABEL", Kind::Label, 1, 312, 575, 38, 20, ", dnia", true, false, 0, nullptr, 13, Align::Left, false, false},
    {"STALY_DataWystawienia_STR1_DATA_LABEL", Kind::Label, 1, 402, 598, 149, 14, "(data wystawienia zaświadczenia)", true, false, 0, nullptr, 9, Align::Left, false, false},
    {"STALY_NrWelminenia_STR1_DATA_LABEL", Kind::Label, 1, 64, 644, 173, 20, "Nr zaświadczenia wg rejestru", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"STALY_PieczecPodpis1_STR1_DATA_LABEL", Kind::Label, 1, 573, 720, 166, 11, "( pieczęć i podpis osoby upoważnionej", true, false, 0, nullptr, 8, Align::Left, false, false},
    {"Label3", Kind::Label, 1, 560, 704, 210, 14, ".....................................................................", true, false, 0, nullptr, 9, Align::Left, false, false},
    {"STALY_PieczecPodpis2_STR1_DATA_LABEL", Kind::Label, 1, 594, 736, 130, 11, "przez organizatora szkolenia )", true, false, 0, nullptr, 8, Align::Left, false, false},
    {"ZMIENNA_Miejscowosc_STR1_DATA_EDIT", Kind::Edit, 1, 64, 576, 241, 21, "", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"ZMIENNA_ImieNazwisko_STR1_DATA_EDIT", Kind::Edit, 1, 192, 148, 561, 21, "test", false, true, 0, nullptr, 12, Align::Left, false, false},
    {"ZMIENNA_UrodzonyDnia_STR1_DATA_EDIT", Kind::Edit, 1, 192, 188, 257, 21, "test", false, false, 0, nullptr, 12, Align::Left, false, false},
    {"ZMIENNA_UrodzonyW_STR1_DATA_EDIT", Kind::Edit, 1, 496, 188, 257, 21, "test", false, false, 0, nullptr, 12, Align::Left, false, false},
    {"ZMIENNA_UkonczylOpis1_STR1_DATA_EDIT", Kind::Edit, 1, 192, 228, 561, 21, "test", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"ZMIENNA_UkonczylOpis2_STR1_DATA_EDIT", Kind::Edit, 1, 192, 276, 561, 21, "test", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"ZMIENNA_ZorganizowaneWFormie_STR1_DATA_EDIT", Kind::Edit, 1, 232, 316, 521, 21, "test", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"ZMIENNA_Przez_STR1_DATA_EDIT", Kind::Edit, 1, 192, 356, 561, 21, "test", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"ZMIENNA_WOkresieOdDnia_STR1_DATA_EDIT", Kind::Edit, 1, 192, 396, 249, 21, "test", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"ZMIENNA_WOkresieDoDnia_STR1_DATA_EDIT", Kind::Edit, 1, 504, 396, 249, 21, "test", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"ZMIENNA_CelemSzkoleniaBylo1_STR1_DATA_EDIT", Kind::Edit, 1, 200, 436, 553, 21, "test", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"ZMIENNA_CelemSzkoleniaBylo2_STR1_DATA_EDIT", Kind::Edit, 1, 64, 476, 689, 21, "test", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"ZMIENNA_DataWystawienia_STR1_DATA_EDIT", Kind::Edit, 1, 352, 576, 241, 21, "", true, false, 0, nullptr, 12, Align::Left, false, false},
    {"ZMIENNA_NrWelminenia_STR1_DATA_EDIT", Kind::Edit, 1, 248, 645, 193, 21, "test", true, false, 0, nullptr, 12, Align::Left, false, false},
};

}  // namespace

// The definition is a function-local static, built once and shared by reference, and its row
// count, 37, comes from the array size. TFWel9's tab-order list names all 14 edits, so a new edit
// needs adding there if it should keep the page order.
const FormDef& wel9Def() {
    static const FormDef def = {9, "TFWel9", "Zaświadczenie 9", "WELMINENIE 9", 829, 1,
                                {800, 0}, {1000, 0},
                                kControls, sizeof(kControls) / sizeof(kControls[0]), "wel9"};
    return def;
}

}  // namespace forms
