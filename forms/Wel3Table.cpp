// Certificate type 3: one page, 717 x 1052.
#include "forms/FormBuilder.h"
#include "forms/FormTables.h"

namespace forms {

namespace {

// Builds certificate 3: a single 717-by-1052 page. Its second width and height are 0, and only
// b.page(1) is called.
FormBuilder build3() {
    FormDef proto{3, "TFWel3", "Zaświadczenie 3", "WELMINENIE 3", 876, 1, {717, 0}, {1052, 0}, nullptr, 0};
    proto.pictureBase = "wel3";
    FormBuilder b(proto);
    auto L = [&](const char* n, int x, int y, const char* t, int pt = 10) { b.label(n, x, y, t, pt); };

    b.page(1);
    b.label("STALY_Welminenie_STR1_DATA_LABEL", 258, 200, "ZAŚWIADCZENIE", 20, 300, Align::Center, true);
    L("STALY_ImieNazwisko_STR1_DATA_LABEL", 410, 309, "(imię/imiona i nazwisko)", 8);
    L("STALY_WelminaSieZePan_STR1_DATA_LABEL", 112, 292, "Zaświadcza się, że Pan/i");
    b.label("STALY_OUkonczeniuKursu_STR1_DATA_LABEL", 183, 244, "o ukończeniu kwalifikacyjnego kursu zawodowego", 12, 450, Align::Center);
    L("STALY_PieczatkaPodmiotuProwadzacego1_STR1_DATA_LABEL", 112, 146, "(pieczątka podmiotu prowadzącego", 8);
    L("STALY_PieczatkaPodmiotuProwadzacego2_STR1_DATA_LABEL", 126, 159, "kwalifikacyjny kurs zawodowy)", 8);
    L("STALY_DataUrodzenia_STR1_DATA_LABEL", 150, 342, "(data urodzenia)", 8);
    L("STALY_MiejsceUrodzenia_STR1_DATA_LABEL", 376, 342, "(miejsce urodzenia)", 8);
    // The three spaces in the caption leave room for the separate "1)" mark at x 652. The
    // profession caption leaves the same kind of room for "3)" at x 480.
    L("STALY_PESEL_STR1_DATA_LABEL", 590, 342, "(numer PESEL   )", 8);
    L("STALY_PESELindex_STR1_DATA_LABEL", 652, 339, "1)", 7);
    L("STALY_UkonczylKursKwalifikacyjny_STR1_DATA_LABEL", 112, 376, "ukończył/a kwalifikacyjny kurs zawodowy z zakresu kwalifikacji");
    L("STALY_UkonczylKursKwalifikacyjnyindex_STR1_DATA_LABEL", 508, 372, "2)", 7);
    L("STALY_UprawniajaceDoPrzystapienia_STR1_DATA_LABEL", 112, 542, "uprawniające do przystąpienia do egzaminu potwierdzającego kwalifikacje w zawodzie", 9);
    L("STALY_WZakresieKwalifikacji_STR1_DATA_LABEL", 112, 555, "w zakresie kwalifikacji wymienionej w zaświadczeniu", 9);
    L("STALY_NazwaIOznaczeniaKwalifikacji_STR1_DATA_LABEL", 330, 423, "(nazwa i oznaczenie kwalifikacji)", 8);
    L("STALY_WyodrebnionejWZawodzie_STR1_DATA_LABEL", 112, 440, "wyodrębnionej w zawodzie");
    // Placed at x 561, just after the profession edit ends at 280 + 273 = 553, and before the
    // hours edit starts at 634.
    L("STALY_WWymiarze_STR1_DATA_LABEL", 561, 440, "w wymiarze", 9);
    // The hours field ends near the blank's border: its unit stands under it.
    L("STALY_Godzin_STR1_DATA_LABEL", 640, 458, "godzin", 9);
    L("STALY_NazwaISymbol_STR1_DATA_LABEL", 330, 459, "(nazwa i symbol cyfrowy zawodu   )", 8);
    L("STALY_NazwaISymbolindex_STR1_DATA_LABEL", 480, 456, "3)", 7);
    L("STALY_ProwadzonyPrzez_STR1_DATA_LABEL", 112, 476, "prowadzony przez");
    L("STALY_NazwaIAdresPodmiotu_STR1_DATA_LABEL", 230, 527, "(nazwa i adres podmiotu prowadzącego kwalifikacyjny kurs zawodowy)", 8);
    L("STALY_WelminenieWydanoNaPodst_STR1_DATA_LABEL", 40, 570, "Zaświadczenie wydano na podstawie § 9 ust. 2 rozporządzenia Ministra Edukacji Narodowej z dnia 11 stycznia 2012 r.", 8);
    L("STALY_WSprawieKsztalcenia_STR1_DATA_LABEL", 40, 582, "w sprawie kształcenia ustawicznego w formach pozaszkolnych (Dz. U. z 2014 r. poz. 622).", 8);
    L("STALY_Miejscowosc_STR1_DATA_LABEL", 360, 631, "(miejscowość, data)", 8);
    // Left to right along the number line: Nr, the number edit (142–191), "/20" at 193, the year
    // edit (214–241), "r." at 244 and the "4)" mark at 258.
    L("STALY_Nr_STR1_DATA_LABEL", 112, 672, "Nr");
    L("STALY_20_STR1_DATA_LABEL", 193, 672, "/20");
    L("STALY_r_STR1_DATA_LABEL", 244, 672, "r.");
    L("STALY_rindex_STR1_DATA_LABEL", 258, 668, "4)", 7);
    L("STALY_PieczatkaIPodpis_STR1_DATA_LABEL", 460, 736, "(pieczątka i podpis osoby reprezentującej", 8);
    L("STALY_PodmiotProwadzacy_STR1_DATA_LABEL", 500, 749, "podmiot prowadzący", 8);
    L("STALY_KwalifikacyjnyKursZawodowy_STR1_DATA_LABEL", 486, 762, "kwalifikacyjny kurs zawodowy)", 8);
    L("STALY_WPrzypadkuOsobyindex_STR1_DATA_LABEL", 28, 900, "1)", 7);
    L("STALY_WPrzypadkuOsoby_STR1_DATA_LABEL", 40, 902, "W przypadku osoby, która nie posiada numeru PESEL, należy wpisać nazwę i numer dokumentu potwierdzającego jej tożsamość.", 7);
    L("STALY_WpisacNazweIOznaczenieindex_STR1_DATA_LABEL", 28, 918, "2)", 7);
    L("STALY_WpisacNazweIOznaczenie1_STR1_DATA_LABEL", 40, 920, "Wpisać nazwę i oznaczenie kwalifikacji zgodnie z rozporządzeniem Ministra Edukacji Narodowej z dnia 7 lutego 2012 r. w sprawie", 7);
    L("STALY_WpisacNazweIOznaczenie2_STR1_DATA_LABEL", 40, 932, "podstawy programowej kształcenia w zawodach (Dz. U. poz. 184).", 7);
    L("STALY_WpisacNazweISymbolindex_STR1_DATA_LABEL", 28, 948, "3)", 7);
    L("STALY_WpisacNazweISymbol1_STR1_DATA_LABEL", 40, 950, "Wpisać nazwę i symbol cyfrowy zawodu zgodnie z rozporządzeniem Ministra Edukacji Narodowej z dnia 23 grudnia 2011 r. w sprawie", 7);
    L("STALY_WpisacNazweISymbol2_STR1_DATA_LABEL", 40, 962, "klasyfikacji zawodów szkolnictwa zawodowego (Dz. U. z 2012 r. poz. 7).", 7);
    L("STALY_WpisacNumerEwidencjiindex_STR1_DATA_LABEL", 28, 978, "4)", 7);
    L("STALY_WpisacNumerEwidencji_STR1_DATA_LABEL", 40, 980, "Wpisać numer z ewidencji zaświadczeń prowadzonej przez podmiot prowadzący kwalifikacyjny kurs zawodowy.", 7);
    // Screen guides only: a dotted line over each caption and a footnote mark.
    b.label("Label56", 112, 132, "..................................................", 8);
    b.label("Label26", 460, 722, "..........................................................", 8);
    // Sits at x 692, just right of the name edit, which ends at 690.
    L("Label7", 692, 290, "1)", 7);

    // Places and widths as designed, except that no edit reaches past the
    // blank's right border (x 690 of the 717-pixel picture).
    auto learner = [&](const char* n, int x, int y, int w) {
        // Unlike forms 1 and 2, this lambda has no flag: every learner edit here is both disabled
        // and read-only.
        ControlDef& c = b.edit(n, x, y, w);
        c.enabled = false;
        c.readOnly = true;
    };
    // 264 + 426 = 690, so the name edit ends exactly at the border. The PESEL edit (576 + 114) and
    // both UkonczylKurs and ProwadzonyPrzez lines end there as well.
    learner("ZMIENNA_ImieNazwisko_STR1_DATA_EDIT", 264, 288, 426);
    learner("ZMIENNA_DataUrodzenia_STR1_DATA_EDIT", 112, 320, 161);
    learner("ZMIENNA_MiejsceUrodzenia_STR1_DATA_EDIT", 336, 320, 169);
    learner("ZMIENNA_PESEL_STR1_DATA_EDIT", 576, 320, 114);
    b.edit("ZMIENNA_UkonczylKurs1_STR1_DATA_EDIT", 520, 372, 170);
    b.edit("ZMIENNA_UkonczylKurs2_STR1_DATA_EDIT", 112, 400, 578);
    b.edit("ZMIENNA_WyodrebnionejWZawodzie_STR1_DATA_EDIT", 280, 436, 273);
    // 634 + 49 = 683, 7 pixels short of the border, so the "w wymiarze" caption stands before the
    // edit at x 561.
    b.edit("ZMIENNA_WymiarGodzin_STR1_DATA_EDIT", 634, 436, 49);
    b.edit("ZMIENNA_ProwadzonyPrzez1_STR1_DATA_EDIT", 226, 472, 464);
    b.edit("ZMIENNA_ProwadzonyPrzez2_STR1_DATA_EDIT", 112, 504, 578);
    // A single edit for both town and date, as the caption below it at y 631 shows. It runs from
    // 296 to 537.
    b.edit("ZMIENNA_Miejscowosc_STR1_DATA_EDIT", 296, 608, 241);
    b.edit("ZMIENNA_Nr_STR1_DATA_EDIT", 142, 668, 49);
    // 27 pixels wide; it holds the digits that follow the printed "/20".
    b.edit("ZMIENNA_Rok_STR1_DATA_EDIT", 214, 668, 27);
    return b;
}

}  // namespace

// Same one-time pattern as wel1Def and wel2Def: statics set on the first call, and the same
// definition returned afterwards.
const FormDef& wel3Def() {
    static FormBuilder b = build3();
    static const FormDef& def = b.finish();
    return def;
}

}  // namespace forms
