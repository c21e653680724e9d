// Certificate type 1: two pages, 717 x 1053 each.
#include <string>

#include "forms/FormBuilder.h"
#include "forms/FormTables.h"

namespace forms {

namespace {

// Builds the certificate 1 definition into a FormBuilder returned by value; wel1Def calls it once.
// Each control is declared after the b.page call for the page it belongs on.
FormBuilder build1() {
    // Both pages are 717 wide and 1053 high, given as width and height pairs. The 2 before them
    // matches the two b.page calls below.
    FormDef proto{1, "TFWel1", "Zaświadczenie 1", "WELMINENIE 1", 746, 2, {717, 717}, {1053, 1053}, nullptr, 0};
    proto.pictureBase = "wel1";
    FormBuilder b(proto);
    // Shorthand for a plain label: name, position, text and a point size that defaults to 10.
    // Labels that need more arguments call b.label directly.
    auto L = [&](const char* n, int x, int y, const char* t, int pt = 10) { b.label(n, x, y, t, pt); };

    // Page 1 fixed texts, in declared order.
    b.page(1);
    b.label("STALY_Welminenie_STR1_DATA_LABEL", 208, 190, "ZAŚWIADCZENIE", 20, 300, Align::Center, true);
    L("STALY_ImieNazwisko_STR1_DATA_LABEL", 320, 311, "(imię/imiona i nazwisko)", 8);
    L("STALY_Pan_STR1_DATA_LABEL", 40, 290, "Pan");
    b.label("STALY_OUkonczeniu_STR1_DATA_LABEL", 208, 232, "o ukończeniu", 12, 100);
    L("STALY_Ukonczyl_STR1_DATA_LABEL", 40, 395, "ukończył");
    L("STALY_UrodzonyW_STR1_DATA_LABEL", 372, 345, "w");
    L("STALY_UrodzonyWoj_STR1_DATA_LABEL", 548, 345, "woj.");
    L("STALY_PieczecIPodpisOrganizatora_STR1_DATA_LABEL", 52, 146, "(pieczęć organizatora kształcenia)", 8);
    L("STALY_Indeks1_STR1_DATA_LABEL", 452, 410, "1)", 7);
    L("STALY_Urodzon_STR1_DATA_LABEL", 40, 345, "urodzon");
    L("STALY_UrR_STR1_DATA_LABEL", 348, 345, "r.");
    L("STALY_NazwaFormyKsztalcenia_STR1_DATA_LABEL", 320, 416, "(nazwa formy kształcenia)", 8);
    L("STALY_Zorganizowan_STR1_DATA_LABEL", 40, 450, "zorganizowan");
    L("STALY_Przez_STR1_DATA_LABEL", 166, 450, "przez");
    L("STALY_NazwaOrganizacjiKsztalcenia_STR1_DATA_LABEL", 300, 506, "(nazwa organizatora kształcenia)", 8);
    L("STALY_WOkresieOdDnia_STR1_DATA_LABEL", 40, 545, "w okresie od dnia");
    L("STALY_OdRokR_STR1_DATA_LABEL", 358, 545, "r.");
    L("STALY_DoDnia_STR1_DATA_LABEL", 384, 545, "do dnia");
    L("STALY_DoRokR_STR1_DATA_LABEL", 642, 545, "r.");
    L("STALY_Celem_STR1_DATA_LABEL", 40, 590, "Celem");
    L("STALY_Bylo_STR1_DATA_LABEL", 296, 590, "było");
    L("STALY_NazwaFormyKsztalcenia2_STR1_DATA_LABEL", 300, 641, "(nazwa formy kształcenia)", 8);
    L("STALY_MiejscowoscWel1_STR1_DATA_LABEL", 96, 726, "(miejscowość)", 8);
    L("STALY_MiejscDnia_STR1_DATA_LABEL", 224, 705, ", dnia");
    L("STALY_MiejscRokR_STR1_DATA_LABEL", 466, 705, "r.");
    L("STALY_NrRejestru_STR1_DATA_LABEL", 40, 770, "Nr z rejestru");
    L("STALY_PieczecIPodpisOsobyUpowaznionej1_STR1_DATA_LABEL", 440, 862, "(pieczęć i podpis osoby upoważnionej", 8);
    L("STALY_PieczecIPodpisOsobyUpowaznionej2_STR1_DATA_LABEL", 460, 876, "przez organizatora kształcenia)", 8);

    // Page 1 data edits, in collection order.
    auto learner = [&](const char* n, int x, int y, int w, bool ro) {
        // Every edit made this way is disabled, and ro also makes it read-only. The eight page-1
        // edits built through this lambda are the ones TFWel1 writes itself: five through
        // learnerCopies, and PanI, UrodzonyA and UkonczylA through the sex endings.
        ControlDef& c = b.edit(n, x, y, w);
        c.enabled = false;
        c.readOnly = ro;
    };
    // Only the name and birth-date edits get the read-only flag. The other learner edits are
    // disabled but not read-only.
    learner("ZMIENNA_ImieNazwisko_STR1_DATA_EDIT", 96, 286, 584, true);
    learner("ZMIENNA_DataUrodzenia_STR1_DATA_EDIT", 118, 341, 150, true);
    learner("ZMIENNA_UrodzonyRok_STR1_DATA_EDIT", 272, 341, 72, false);
    b.edit("ZMIENNA_NazwaFormyKsztalcenia_STR1_DATA_EDIT", 126, 391, 554);
    b.edit("ZMIENNA_NazwaOrganizacjiKsztalcenia2_STR1_DATA_EDIT", 40, 482, 640);
    learner("ZMIENNA_UrodzonyMiasto_STR1_DATA_EDIT", 388, 341, 156, false);
    learner("ZMIENNA_UrodzonyWoj_STR1_DATA_EDIT", 578, 341, 102, false);
    // PanI, UrodzonyA and UkonczylA hold only a word ending, so they are 20 to 24 pixels wide.
    // Each sits right after its stem label: Pan, urodzon and ukończył.
    learner("ZMIENNA_PanI_STR1_DATA_EDIT", 68, 286, 24, false);
    learner("ZMIENNA_UrodzonyA_STR1_DATA_EDIT", 94, 341, 20, false);
    learner("ZMIENNA_UkonczylA_STR1_DATA_EDIT", 100, 391, 22, false);
    b.edit("ZMIENNA_ZorganizowanEJ_STR1_DATA_EDIT", 128, 446, 34);
    b.edit("ZMIENNA_NazwaOrganizacjiKsztalcenia1_STR1_DATA_EDIT", 206, 446, 474);
    b.edit("ZMIENNA_OdDnia_STR1_DATA_EDIT", 160, 541, 130);
    b.edit("ZMIENNA_OdRok_STR1_DATA_EDIT", 294, 541, 60);
    b.edit("ZMIENNA_DoDnia_STR1_DATA_EDIT", 438, 541, 136);
    b.edit("ZMIENNA_DoRok_STR1_DATA_EDIT", 578, 541, 60);
    b.edit("ZMIENNA_Bylo1_STR1_DATA_EDIT", 332, 586, 348);
    b.edit("ZMIENNA_Celem_STR1_DATA_EDIT", 90, 586, 200);
    b.edit("ZMIENNA_Bylo2_STR1_DATA_EDIT", 40, 618, 640);
    b.edit("ZMIENNA_MiejscowoscWel1_STR1_DATA_EDIT", 40, 701, 180);
    b.edit("ZMIENNA_MiejscDnia_STR1_DATA_EDIT", 266, 701, 130);
    b.edit("ZMIENNA_MiejscRok_STR1_DATA_EDIT", 400, 701, 62);
    b.edit("ZMIENNA_NrRejestru_STR1_DATA_EDIT", 126, 766, 200);
    b.edit("ZMIENNA_OUkonczeniu_STR1_DATA_EDIT", 312, 230, 260);
    // The preset text is the same value the sample data writes into this edit.
    b.edit("ZMIENNA_MENiS_STR1_DATA_EDIT", 560, 24, 120).text = "MEN-III/I";
    // Four small-print legal lines, 24 pixels apart, at y 926, 950, 974 and 998.
    // TFWel1::vFunFixUps fills each empty one from kLegal.
    for (int i = 1; i <= 4; ++i) {
        ControlDef& c =
            b.edit(b.keep("ZMIENNA_WelminenieWydano" + std::to_string(i) + "_STR1_DATA_EDIT"), 40, 926 + 24 * (i - 1), 640);
        c.fontSize = 8;
    }

    // Page 2 fixed texts.
    b.page(2);
    // The page-2 headings sit above the table rows: Lp. at x 58, the class name at 240, and the
    // hours caption over two lines at 556 and 576.
    L("STALY_WymiarGodzin1_STR2_DATA_LABEL", 556, 52, "Wymiar godzin zajęć", 9);
    L("STALY_WymiarGodzin2_STR2_DATA_LABEL", 576, 66, "edukacyjnych", 9);
    L("STALY_WpisacNazwe1_STR2_DATA_LABEL", 52, 962, "Wpisać nazwę formy kształcenia, zgodnie z § 2 rozporządzenia Ministra Edukacji i Nauki", 8);
    L("STALY_WpisacNazwe2_STR2_DATA_LABEL", 40, 976, "z dnia 3 lutego 2006 r. w sprawie uzyskiwania i uzupełniania przez osoby dorosłe wiedzy ogólnej", 8);
    L("STALY_WpisacNazwe3_STR2_DATA_LABEL", 40, 990, "umiejętności i kwalifikacji zawodowych w formach pozaszkolnych (Dz. U. Nr 31, poz. 216).", 8);
    L("STALY_PieczecIPodpis1_STR2_DATA_LABEL", 420, 888, "(pieczęć imienna i podpis osoby upoważnionej", 8);
    L("STALY_PieczecIPodpis2_STR2_DATA_LABEL", 450, 902, "przez organizatora kształcenia)", 8);
    L("STALY_NazwaZajecEdu_STR2_DATA_LABEL", 240, 60, "Nazwa zajęć edukacyjnych");
    L("STALY_Indeks1_STR2_DATA_LABEL", 40, 960, "1)", 7);
    L("STALY_Lp_STR2_DATA_LABEL", 58, 60, "Lp.");

    // The table of classes: 25 rows of ordinal, class and hours.
    for (int r = 1; r <= 25; ++r) {
        const std::string n = std::to_string(r);
        // Rows are 30 pixels apart, starting 4 below y 94: row 1 is at 98 and row 25 at 94 + 720 +
        // 4 = 818. The columns run 44–96, 104–536 and 544–676, with 8-pixel gaps between them.
        int y = 94 + 30 * (r - 1) + 4;
        // The ordinal and hours edits are centred. These names are rebuilt by rowName in the unit,
        // so a change to any prefix must be made there as well.
        b.edit(b.keep("ZMIENNA_Lp" + n + "_STR2_DATA_EDIT"), 44, y, 52).align = Align::Center;
        b.edit(b.keep("ZMIENNA_NazwaZajec" + n + "_STR2_DATA_EDIT"), 104, y, 432);
        b.edit(b.keep("ZMIENNA_WymiarGodzin" + n + "_STR2_DATA_EDIT"), 544, y, 132).align = Align::Center;
    }
    return b;
}

}  // namespace

// Both statics are set up on the first call only, so finish() runs once. The builder is kept alive
// next to the definition it finished, and every caller gets the same definition.
const FormDef& wel1Def() {
    static FormBuilder b = build1();
    static const FormDef& def = b.finish();
    return def;
}

}  // namespace forms
