// Certificate type 2: page 1 717 x 1052, page 2 (the subjects table) 782 x 1150.
#include <string>

#include "forms/FormBuilder.h"
#include "forms/FormTables.h"

namespace forms {

namespace {

// Subjects table on page 2: 15 rows of four memo columns under a heading row.
constexpr int kCol[4] = {167, 240, 428, 518};  // left edges; widths 73, 188, 90, 97
// Each left edge plus its width gives the next edge (167 + 73 = 240, …, 518 + 97 = 615). So the
// columns touch and span 448 pixels, the width of the page-2 title placed at x 167.
constexpr int kColW[4] = {73, 188, 90, 97};
// Heading captions are placed 8 to 40 pixels below this. The screen heading memos sit above it,
// from 150 − 62 = 88 down to 146.
constexpr int kHeadTop = 150;
constexpr int kRowTop = 218;
// Row r starts at kRowTop + (r − 1) × kRowH. Row 1 starts at 218, and row 15 at 218 + 14 × 58 =
// 1030, ending at 1088, inside the 1150-pixel page.
constexpr int kRowH = 58;

FormBuilder build2() {
    // Page 1 is 717 by 1052; page 2, which holds the table, is 782 by 1150.
    FormDef proto{2, "TFWel2", "Zaświadczenie 2", "WELMINENIE 2", 811, 2, {717, 782}, {1052, 1150}, nullptr, 0};
    proto.pictureBase = "wel2";
    FormBuilder b(proto);
    auto L = [&](const char* n, int x, int y, const char* t, int pt = 10) { b.label(n, x, y, t, pt); };

    b.page(1);
    b.label("STALY_Welminenie_STR1_DATA_LABEL", 208, 186, "ZAŚWIADCZENIE", 20, 300, Align::Center, true);
    L("STALY_ImieNazwisko_STR1_DATA_LABEL", 330, 306, "(imiona i nazwisko)", 8);
    L("STALY_Pan_STR1_DATA_LABEL", 40, 286, "Pan(i)");
    b.label("STALY_OUkonczeniuKursu_STR1_DATA_LABEL", 208, 228, "o ukończeniu kursu", 12, 300, Align::Center);
    L("STALY_BylSlychaczemKursu_STR1_DATA_LABEL", 40, 382, "był(a) słuchaczem kursu");
    L("STALY_UrodzonyWoj_STR1_DATA_LABEL", 500, 336, "woj.");
    L("STALY_PieczecIPodpisOrganizatora_STR1_DATA_LABEL", 52, 146, "(pieczęć organizatora kształcenia)", 8);
    L("STALY_Urodzon_STR1_DATA_LABEL", 40, 336, "urodzony(a) w dniu");
    L("STALY_UrR_STR1_DATA_LABEL", 316, 336, "r.");
    L("STALY_PelnaNazwaKursu_STR1_DATA_LABEL", 320, 428, "(pełna nazwa kursu)", 8);
    L("STALY_ZorganizowanegoPrzez_STR1_DATA_LABEL", 40, 452, "zorganizowanego przez");
    L("STALY_WOkresieOdDnia_STR1_DATA_LABEL", 40, 486, "w okresie od dnia");
    L("STALY_OdRokR_STR1_DATA_LABEL", 358, 486, "r.");
    L("STALY_DoDnia_STR1_DATA_LABEL", 384, 486, "do dnia");
    L("STALY_DoRokR_STR1_DATA_LABEL", 642, 486, "r.");
    L("STALY_CelemKursuBylo_STR1_DATA_LABEL", 40, 520, "Celem kursu było");
    L("STALY_UrW_STR1_DATA_LABEL", 336, 336, "w");
    L("STALY_19_STR1_DATA_LABEL", 262, 336, "19");
    L("STALY_IUkonczylKursZWynOgolnym_STR1_DATA_LABEL", 40, 588, "i ukończył(a) kurs z wynikiem ogólnym");
    L("STALY_KomisjaEgzaminacyjna_STR1_DATA_LABEL", 40, 630, "Komisja egzaminacyjna*)");
    L("STALY_KierownikKursu_STR1_DATA_LABEL", 40, 738, "Kierownik kursu");
    L("STALY_DyrektorKierownikInstytucji_STR1_DATA_LABEL", 440, 738, "Dyrektor (kierownik) instytucji");
    L("STALY_ProwadzacejKurs_STR1_DATA_LABEL", 470, 752, "prowadzącej kurs");
    L("STALY_WelNr_STR1_DATA_LABEL", 40, 808, "Nr");
    L("STALY_DataWystawieniaWelminenia_STR1_DATA_LABEL", 300, 830, "(data wystawienia zaświadczenia)", 8);
    L("STALY_RokWysWelminenia_STR1_DATA_LABEL", 470, 808, "r.");
    L("STALY_SkalaOcen_STR1_DATA_LABEL", 40, 960, "Skala ocen: celujący, bardzo dobry, dobry, dostateczny, dopuszczający.", 8);
    L("STALY_DlaKursowKonczacychSie_STR1_DATA_LABEL", 40, 976, "*) Dla kursów kończących się egzaminem-zgodnie z dokumentacją programową.", 8);
    L("STALY_WelminenieMozeByc_STR1_DATA_LABEL", 40, 992, "Zaświadczenie może być również wydane słuchaczom kończącym kurs w systemie samokształcenia kierowanego.", 8);
    L("STALY_MEN_STR1_DATA_LABEL", 600, 28, "MEN-III/1", 8);

    auto learner = [&](const char* n, int x, int y, int w, bool ro) {
        // Five edits are made this way: the four in TFWel2::learnerCopies, plus UrodzonyRok, which
        // vFunCopyLearnerData writes itself. Only the name and birth-day edits are also read-only.
        ControlDef& c = b.edit(n, x, y, w);
        c.enabled = false;
        c.readOnly = ro;
    };
    learner("ZMIENNA_ImieNazwisko_STR1_DATA_EDIT", 96, 282, 584, true);
    learner("ZMIENNA_UrWDniu_STR1_DATA_EDIT", 150, 332, 108, true);
    // Only 34 pixels wide, right after the printed "19" at x 262. TFWel2::vFunCopyLearnerData
    // writes the last two digits of a four-digit year here.
    learner("ZMIENNA_UrodzonyRok_STR1_DATA_EDIT", 280, 332, 34, false);
    b.edit("ZMIENNA_PelnaNazwaKursu1_STR1_DATA_EDIT", 210, 378, 470);
    learner("ZMIENNA_UrodzonyWoj_STR1_DATA_EDIT", 530, 332, 150, false);
    b.edit("ZMIENNA_ZorganizowanegoPrzez_STR1_DATA_EDIT", 176, 448, 504);
    b.edit("ZMIENNA_OdDnia_STR1_DATA_EDIT", 160, 482, 130);
    b.edit("ZMIENNA_OdRok_STR1_DATA_EDIT", 294, 482, 60);
    b.edit("ZMIENNA_DoDnia_STR1_DATA_EDIT", 438, 482, 136);
    b.edit("ZMIENNA_DoRok_STR1_DATA_EDIT", 578, 482, 60);
    b.edit("ZMIENNA_CelemKursuBylo1_STR1_DATA_EDIT", 150, 516, 530);
    b.edit("ZMIENNA_CelemKursuBylo2_STR1_DATA_EDIT", 40, 548, 640);
    learner("ZMIENNA_UrW_STR1_DATA_EDIT", 352, 332, 142, false);
    b.edit("ZMIENNA_PelnaNazwaKursu2_STR1_DATA_EDIT", 40, 406, 640);
    b.edit("ZMIENNA_IUkonczylKursZWynOgolnym_STR1_DATA_EDIT", 290, 584, 200);
    // Three commission lines, at y 626, 654 and 682.
    for (int i = 1; i <= 3; ++i)
        b.edit(b.keep("ZMIENNA_KomisjaEgzaminacyjna" + std::to_string(i) + "_STR1_DATA_EDIT"), 200, 626 + 28 * (i - 1), 300);
    b.edit("ZMIENNA_KierownikKursu_STR1_DATA_EDIT", 40, 770, 220);
    b.edit("ZMIENNA_WelNr_STR1_DATA_EDIT", 62, 804, 150);
    b.edit("ZMIENNA_DataWystawieniaWelminenia_STR1_DATA_EDIT", 280, 804, 140);
    b.edit("ZMIENNA_RokWystawieniaWelminenia_STR1_DATA_EDIT", 424, 804, 42);
    b.edit("ZMIENNA_DyrektorKierownikKursu_STR1_DATA_EDIT", 440, 770, 240);
    // Three additional entries, at y 862, 888 and 914. TFWel2::vFunFixUps turns each empty one
    // into a single space.
    for (int i = 1; i <= 3; ++i)
        b.edit(b.keep("ZMIENNA_DodatkowyWpis" + std::to_string(i) + "_STR1_DATA_EDIT"), 40, 862 + 26 * (i - 1), 640);

    b.page(2);
    // Spans the table exactly: x 167 with width 448, which is the sum of the four column widths.
    b.label("STALY_WykazPrzedmiotow_STR2_DATA_LABEL", 167, 60, "Wykaz przedmiotów objętych kursem", 14, 448, Align::Center, true);
    b.label("STALY_StalyLp_STR2_DATA_LABEL", kCol[0], kHeadTop + 26, "L.p.", 10, kColW[0], Align::Center);
    b.label("STALY_NazwaPrzedmiotu_STR2_DATA_LABEL", kCol[1], kHeadTop + 26, "Nazwa przedmiotu", 10, kColW[1], Align::Center);
    b.label("STALY_LiczbaGodzinT_STR2_DATA_LABEL", kCol[2], kHeadTop + 8, "Liczba godzin", 9, kColW[2], Align::Center);
    b.label("STALY_ZajecT_STR2_DATA_LABEL", kCol[2], kHeadTop + 24, "zajęć", 9, kColW[2], Align::Center);
    b.label("STALY_TeoretycznychT_STR2_DATA_LABEL", kCol[2], kHeadTop + 40, "teoretycznych", 9, kColW[2], Align::Center);
    b.label("STALY_LiczbaGodzinP_STR2_DATA_LABEL", kCol[3], kHeadTop + 8, "Liczba godzin", 9, kColW[3], Align::Center);
    b.label("STALY_ZajecP_STR2_DATA_LABEL", kCol[3], kHeadTop + 24, "zajęć", 9, kColW[3], Align::Center);
    b.label("STALY_PraktycznychP_STR2_DATA_LABEL", kCol[3], kHeadTop + 40, "praktycznych", 9, kColW[3], Align::Center);
    // Lands at y 218 + 812 + 20 = 1050, inside the row-15 cell of the name column. That cell holds
    // Memo5 rather than a data memo.
    b.label("STALY_Razem_STR2_DATA_LABEL", kCol[1] + 4, kRowTop + 14 * kRowH + 20, "Razem:", 10, 80);

    // Screen headings above the table: disabled, read-only, no data.
    const char* headings[5] = {"Lp.", "Nazwa\r\nprzedmiotu", "Godzin\r\nteoretycznych", "Godzin\r\npraktycznych",
                               "Razem:"};
    // Only the first four headings become memos here, one over each column. The fifth, Razem:,
    // goes to Memo5 in row 15. The \r\n pairs split each caption over two lines.
    for (int i = 0; i < 4; ++i) {
        ControlDef& m = b.memo(b.keep("Memo" + std::to_string(i + 1)), kCol[i], kHeadTop - 62, kColW[i], 58);
        m.text = headings[i];
        m.enabled = false;
        m.readOnly = true;
    }

    // Name parts in kCol order. The unit's templateCopies builds the same memo names from the same
    // words.
    const char* words[4] = {"Lp", "NazwaPrzedmiotu", "GodzinTeoretycznych", "GodzinPraktycznych"};
    // The memos are made column by column, 15 rows each; row 15 is the totals row.
    for (int c = 0; c < 4; ++c) {
        for (int r = 1; r <= 15; ++r) {
            // The name column has no row-15 data memo, because Memo5 takes its place. So 59 data
            // memos are made, not 60.
            if (c == 1 && r == 15) {
                ControlDef& m = b.memo("Memo5", kCol[1], kRowTop + 14 * kRowH, kColW[1], kRowH);
                m.text = headings[4];
                m.enabled = false;
                m.readOnly = true;
                continue;
            }
            ControlDef& m = b.memo(b.keep(std::string("ZMIENNA_") + words[c] + std::to_string(r) + "_STR2_DATA_MEMO"),
                                   kCol[c], kRowTop + (r - 1) * kRowH, kColW[c], kRowH);
            // Every data memo uses font 9, and every column except the subject name is centred.
            m.fontSize = 9;
            if (c != 1) m.align = Align::Center;
            // Lp15 is made but locked, since the totals row has no ordinal. Only the two hours
            // memos of row 15 take input.
            if (c == 0 && r == 15) {
                m.enabled = false;
                m.readOnly = true;
            }
        }
    }
    return b;
}

}  // namespace

// Same one-time pattern as the other forms: the first call builds and finishes the definition, and
// later calls return that same definition.
const FormDef& wel2Def() {
    static FormBuilder b = build2();
    static const FormDef& def = b.finish();
    return def;
}

}  // namespace forms
