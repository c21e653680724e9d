// Controls of certificate form 5 in declaration order: position and size over
// the page picture (picture pixels), caption or initial text, state, and the
// size and alignment of the shipped calibration entry of each printed control.
#include "forms/Wel49Tables.h"

namespace forms {

namespace {

// Fifty-nine rows, all on page 1. The 12 edits are 21 pixels tall with calibration size 13. The
// four edits holding name, birth date, birth place and PESEL carry the state flags false, true,
// and the other eight carry true, false. Only the two title rows set the first of the last two
// flags. Rows that share a printed line sit edge to edge: Nr ends at x 138, the number edit spans
// 142 to 191, /20 spans 191 to 212 and the year edit spans 214 to 241. Moving one of them without
// its neighbours makes them overlap.
const ControlDef kControls[] = {
    {"STALY_Welminenie_STR1_DATA_LABEL", Kind::Label, 1, 328, 191, 207, 26, "ZAŚWIADCZENIE", true, false, 0, nullptr, 22, Align::Left, true, false},
    {"STALY_ImieNazwisko_STR1_DATA_LABEL", Kind::Label, 1, 448, 307, 114, 14, "(imię/imiona i nazwisko)", true, false, 0, nullptr, 10, Align::Left, false, false},
    {"STALY_WelminaSieZePan_STR1_DATA_LABEL", Kind::Label, 1, 111, 287, 150, 19, "Zaświadcza się, że Pan/i", true, false, 0, nullptr, 14, Align::Left, false, false},
    {"STALY_OUkonczeniuKursu_STR1_DATA_LABEL", Kind::Label, 1, 290, 215, 276, 19, "o ukończeniu kursu kompetencji ogólnych", true, false, 0, nullptr, 14, Align::Left, true, false},
    {"STALY_PieczatkaPlacowkiKsztalcenia1_STR1_DATA_LABEL", Kind::Label, 1, 115, 148, 212, 14, "(pieczątka placówki kształcenia ustawicznego,", true, false, 0, nullptr, 10, Align::Left, false, false},
    {"STALY_DataUrodzenia_STR1_DATA_LABEL", Kind::Label, 1, 159, 342, 74, 14, "(data urodzenia)", true, false, 0, nullptr, 10, Align::Left, false, false},
    {"STALY_UkonczylKursKwalifikacyjny_STR1_DATA_LABEL", Kind::Label, 1, 111, 371, 305, 19, "ukończył/a kurs kompetencji ogólnych w zakresie", true, false, 0, nullptr, 14, Align::Left, false, false},
    {"STALY_PieczatkaIPodpis1_STR1_DATA_LABEL", Kind::Label, 1, 531, 713, 135, 14, "(pieczątka i podpis dyrektora", true, false, 0, nullptr, 10, Align::Left, false, false},
    {"STALY_Punkt1Linia1_STR1_DATA_LABEL", Kind::Label, 1, 125, 785, 591, 14, "W przypadku osoby, która nie posiada numeru PESEL, należy wpisać nazwę i numer dokumentu potwierdzającego jej tożsamość.", true, false, 0, nullptr, 10, Align::Left, false, false},
    {"STALY_MiejsceUrodzenia_STR1_DATA_LABEL", Kind::Label, 1, 378, 342, 89, 14, "(miejsce urodzenia)", true, false, 0, nullptr, 10, Align::Left, false, false},
    {"STALY_PESEL_STR1_DATA_LABEL", Kind::Label, 1, 615, 342, 82, 14, "(numer PESEL   )", true, false, 0, nullptr, 10, Align::Left, false, false},
    {"STALY_UkonczylKursKwalifikacyjnyindex_STR1_DATA_LABEL", Kind::Label, 1, 411, 372, 9, 13, "2)", true, false, 0, nullptr, 7, Align::Left, false, false},
    {"STALY_WWymiarze_STR1_DATA_LABEL", Kind::Label, 1, 559, 403, 72, 19, "w wymiarze", true, false, 0, nullptr, 13, Align::Left, false, false},
    {"STALY_Godzin_STR1_DATA_LABEL", Kind::Label, 1, 689, 403, 44, 19, "godzin", true, false, 0, nullptr, 14, Align::Left, false, false},
    {"STALY_ProwadzonyPrzez_STR1_DATA_LABEL", Kind::Label, 1, 111, 431, 114, 19, "prowadzony przez", true, false, 0, nullptr, 14, Align::Left, false, false},
    {"STALY_NazwaIAdresPlacowki1_STR1_DATA_LABEL", Kind::Label, 1, 306, 485, 228, 14, "(nazwa i adres placówki kształcenia ustawicznego,", true, false, 0, nullptr, 10, Align::Left, false, false},
    {"STALY_WelminenieWydanoNaPodst_STR1_DATA_LABEL", Kind::Label, 1, 111, 563, 606, 15, "Zaświadczenie wydano na podstawie § 13 ust. 2 rozporządzenia Ministra Edukacji Narodowej z dnia 11 stycznia 2012 r.", true, false, 0, nullptr, 11, Align::Left, false, false},
    {"STALY_WSprawieKsztalcenia_STR1_DATA_LABEL", Kind::Label, 1, 111, 579, 466, 15, "w sprawie kształcenia ustawicznego w formach pozaszkolnych (Dz. U. z 2014 r. poz. 622).", true, false, 0, nullptr, 11, Align::Left, false, false},
    {"STALY_Miejscowosc_STR1_DATA_LABEL", Kind::Label, 1, 378, 630, 90, 14, "(miejscowość, data)", true, false, 0, nullptr, 10, Align::Left, false, false},
    {"STALY_Nr_STR1_DATA_LABEL", Kind::Label, 1, 119, 667, 19, 19, "Nr", true, false, 0, nullptr, 14, Align::Left, false, false},
    {"STALY_20_STR1_DATA_LABEL", Kind::Label, 1, 191, 667, 21, 19, "/20", true, false, 0, nullptr, 14, Align::Left, false, false},
    {"STALY_r_STR1_DATA_LABEL", Kind::Label, 1, 245, 667, 10, 19, "r.", true, false, 0, nullptr, 14, Align::Left, false, false},
    {"STALY_rindex_STR1_DATA_LABEL", Kind::Label, 1, 255, 668, 9, 13, "3)", true, false, 0, nullptr, 7, Align::Left, false, false},
    {"STALY_PieczatkaIPodpis2_STR1_DATA_LABEL", Kind::Label, 1, 518, 724, 161, 14, "placówki kształcenia ustawicznego,", true, false, 0, nullptr, 10, Align::Left, false, false},
    {"STALY_PieczatkaIPodpis3_STR1_DATA_LABEL", Kind::Label, 1, 518, 735, 161, 14, "placówki kształcenia praktycznego", true, false, 0, nullptr, 10, Align::Left, false, false},
    {"STALY_Punkt1Index_STR1_DATA_LABEL", Kind::Label, 1, 114, 780, 9, 13, "1)", true, false, 0, nullptr, 7, Align::Left, false, false},
    {"STALY_Punkt2Index_STR1_DATA_LABEL", Kind::Label, 1, 114, 796, 9, 13, "2)", true, false, 0, nullptr, 7, Align::Left, false, false},
    {"STALY_Punkt2Linia1_STR1_DATA_LABEL", Kind::Label, 1, 125, 801, 592, 14, "Wpisać nazwę zajęć realizowanych na kursie kompetencji ogólnych zgodnie z rozporządzeniem Ministra Edukacji Narodowej z dnia", true, false, 0, nullptr, 10, Align::Left, false, false},
    {"STALY_Punkt2Linia2_STR1_DATA_LABEL", Kind::Label, 1, 125, 817, 592, 14, "23 grudnia 2008 r. w sprawie podstawy programowej wychowania przedszkolnego oraz kształcenia ogólnego w poszczególnych typach", true, false, 0, nullptr, 10, Align::Left, false, false},
    {"STALY_Punkt3Index_STR1_DATA_LABEL", Kind::Label, 1, 114, 905, 9, 13, "3)", true, false, 0, nullptr, 7, Align::Left, false, false},
    {"STALY_Punkt3Linia1_STR1_DATA_LABEL", Kind::Label, 1, 125, 910, 592, 14, "Wpisać numer z ewidencji zaświadczeń prowadzonej przez placówkę kształcenia ustawicznego, placówkę kształcenia praktycznego lub", true, false, 0, nullptr, 10, Align::Left, false, false},
    {"STALY_Punkt3Linia2_STR1_DATA_LABEL", Kind::Label, 1, 125, 926, 233, 14, "ośrodek dokształcania i doskonalenia zawodowego.", true, false, 0, nullptr, 10, Align::Left, false, false},
    {"STALY_PESELindex_STR1_DATA_LABEL", Kind::Label, 1, 683, 340, 9, 13, "1)", true, false, 0, nullptr, 7, Align::Left, false, false},
    {"STALY_PieczatkaPlacowkiKsztalcenia2_STR1_DATA_LABEL", Kind::Label, 1, 141, 159, 161, 14, "placówki kształcenia praktycznego", true, false, 0, nullptr, 10, Align::Left, false, false},
    {"STALY_PieczatkaPlacowkiKsztalcenia3_STR1_DATA_LABEL", Kind::Label, 1, 163, 172, 117, 14, "lub ośrodka dokształcania", true, false, 0, nullptr, 10, Align::Left, false, false},
    {"STALY_PieczatkaPlacowkiKsztalcenia4_STR1_DATA_LABEL", Kind::Label, 1, 156, 183, 130, 14, "i doskonalenia zawodowego)", true, false, 0, nullptr, 10, Align::Left, false, false},
    {"STALY_NazwaIAdresPlacowki2_STR1_DATA_LABEL", Kind::Label, 1, 340, 496, 161, 14, "placówki kształcenia praktycznego", true, false, 0, nullptr, 10, Align::Left, false, false},
    {"STALY_NazwaIAdresPlacowki3_STR1_DATA_LABEL", Kind::Label, 1, 295, 507, 250, 14, "lub ośrodka dokształcania i doskonalenia zawodowego)", true, false, 0, nullptr, 10, Align::Left, false, false},
    {"STALY_PieczatkaIPodpis4_STR1_DATA_LABEL", Kind::Label, 1, 540, 746, 117, 14, "lub ośrodka dokształcania", true, false, 0, nullptr, 10, Align::Left, false, false},
    {"STALY_PieczatkaIPodpis5_STR1_DATA_LABEL", Kind::Label, 1, 533, 757, 130, 14, "i doskonalenia zawodowego)", true, false, 0, nullptr, 10, Align::Left, false, false},
    {"STALY_Punkt2Linia3_STR1_DATA_LABEL", Kind::Label, 1, 125, 833, 592, 14, "szkół (Dz. U. z 2009 r. Nr 4, poz. 17). Rozporządzenie Ministra Edukacji Narodowej z dnia 23 grudnia 2008 r. w sprawie podstawy", true, false, 0, nullptr, 10, Align::Left, false, false},
    {"STALY_Punkt2Linia4_STR1_DATA_LABEL", Kind::Label, 1, 125, 847, 592, 14, "programowej wychowania przedszkolnego oraz kształcenia ogólnego w poszczególnych typach szkół (Dz. U. z 2009 r. Nr 4, poz. 17)", true, false, 0, nullptr, 10, Align::Left, false, false},
    {"STALY_Punkt2Linia5_STR1_DATA_LABEL", Kind::Label, 1, 125, 863, 592, 14, "zostało zastąpione rozporządzeniem Ministra Edukacji Narodowej z dnia 27 sierpnia 2012 r. w sprawie podstawy programowej wycho", true, false, 0, nullptr, 10, Align::Left, false, false},
    {"STALY_Punkt2Linia6_STR1_DATA_LABEL", Kind::Label, 1, 125, 879, 592, 14, "wania przedszkolnego oraz kształcenia ogólnego w poszczególnych typach szkół (Dz. U. poz. 977), które weszło w życie z dniem", true, false, 0, nullptr, 10, Align::Left, false, false},
    {"STALY_Punkt2Linia7_STR1_DATA_LABEL", Kind::Label, 1, 125, 895, 84, 14, "1 września 2012 r.", true, false, 0, nullptr, 10, Align::Left, false, false},
    {"Label56", Kind::Label, 1, 116, 136, 210, 14, "......................................................................", true, false, 0, nullptr, 10, Align::Left, false, false},
    {"Label26", Kind::Label, 1, 470, 695, 247, 19, "................................................................", true, false, 0, nullptr, 14, Align::Left, false, false},
    {"ZMIENNA_ImieNazwisko_STR1_DATA_EDIT", Kind::Edit, 1, 264, 288, 465, 21, "", false, true, 0, nullptr, 13, Align::Left, false, false},
    {"ZMIENNA_DataUrodzenia_STR1_DATA_EDIT", Kind::Edit, 1, 112, 320, 161, 21, "", false, true, 0, nullptr, 13, Align::Left, false, false},
    {"ZMIENNA_MiejsceUrodzenia_STR1_DATA_EDIT", Kind::Edit, 1, 336, 320, 169, 21, "", false, true, 0, nullptr, 13, Align::Left, false, false},
    {"ZMIENNA_PESEL_STR1_DATA_EDIT", Kind::Edit, 1, 576, 320, 153, 21, "", false, true, 0, nullptr, 13, Align::Left, false, false},
    {"ZMIENNA_UkonczylKurs1_STR1_DATA_EDIT", Kind::Edit, 1, 424, 372, 305, 21, "", true, false, 0, nullptr, 13, Align::Left, false, false},
    {"ZMIENNA_WymiarGodzin_STR1_DATA_EDIT", Kind::Edit, 1, 634, 404, 49, 21, "", true, false, 0, nullptr, 13, Align::Center, false, false},
    {"ZMIENNA_ProwadzonyPrzez1_STR1_DATA_EDIT", Kind::Edit, 1, 226, 432, 503, 21, "", true, false, 0, nullptr, 13, Align::Left, false, false},
    {"ZMIENNA_ProwadzonyPrzez2_STR1_DATA_EDIT", Kind::Edit, 1, 112, 464, 617, 21, "", true, false, 0, nullptr, 13, Align::Left, false, false},
    {"ZMIENNA_Miejscowosc_STR1_DATA_EDIT", Kind::Edit, 1, 296, 608, 241, 21, "", true, false, 0, nullptr, 13, Align::Left, false, false},
    {"ZMIENNA_Nr_STR1_DATA_EDIT", Kind::Edit, 1, 142, 668, 49, 21, "", true, false, 0, nullptr, 13, Align::Center, false, false},
    {"ZMIENNA_Rok_STR1_DATA_EDIT", Kind::Edit, 1, 214, 668, 27, 21, "", true, false, 0, nullptr, 13, Align::Center, false, false},
    {"ZMIENNA_UkonczylKurs2_STR1_DATA_EDIT", Kind::Edit, 1, 112, 400, 441, 21, "", true, false, 0, nullptr, 13, Align::Left, false, false},
};

}  // namespace

// The definition is a function-local static, built once on the first call with initialisation that
// C++11 makes thread-safe. Every caller shares this one object by reference. Its pointer into
// kControls stays valid because that array also has static storage. The row count, 59 here, is
// derived by sizeof from the array, so rows can be added to or removed from kControls without
// touching this function.
const FormDef& wel5Def() {
    // The leading fields give the form number 5, the name of the class that shows the form
    // (TFWel5), the title and the row id. Forms 8 and 9 both pass {800, 0} and {1000, 0} in the
    // places where this form passes {717, 0} and {1052, 0}.
    static const FormDef def = {5, "TFWel5", "Zaświadczenie 5", "WELMINENIE 5", 871, 1,
                                {717, 0}, {1052, 0},
                                kControls, sizeof(kControls) / sizeof(kControls[0]), "wel5"};
    return def;
}

}  // namespace forms
