// The school-data template form: five tabs. The tabs of certificates 1 to 3
// lay their edits where the certificate forms have the fields they serve, so
// the template reads like the blank; tabs 8 and 9 have layouts of their own.
#include <cstring>
#include <string>

#include "forms/FormBuilder.h"
#include "forms/FormTables.h"

namespace forms {

namespace {

// Linear search by exact name; returns nullptr when no control of d has that name.
const ControlDef* findDef(const FormDef& d, const char* name) {
    for (std::size_t i = 0; i < d.controlCount; ++i)
        if (std::strcmp(d.controls[i].name, name) == 0) return &d.controls[i];
    return nullptr;
}

// Template labels carry no data: plain names, numbered across the whole form.
int labelNo = 0;
// labelNo is shared by all five tab builders, so label names keep counting across tabs. For
// example, if tab 1 takes ten labels, the first label of tab 2 is Label11.
const char* nextLabel(FormBuilder& b) { return b.keep("Label" + std::to_string(++labelNo)); }

// Only the certificate's fixed labels on the given page (names starting with STALY_) are copied.
// Each copy gets a fresh LabelN name and the builder's current page, and keeps the source's
// position and settings.
void copyLabels(FormBuilder& b, const FormDef& src, int page) {
    for (std::size_t i = 0; i < src.controlCount; ++i) {
        const ControlDef& c = src.controls[i];
        if (c.kind != Kind::Label || c.page != page || std::strncmp(c.name, "STALY_", 6) != 0) continue;
        ControlDef copy = c;
        copy.name = nextLabel(b);
        copy.page = b.currentPage();
        b.add(copy);
    }
}

// An edit of the template placed where the certificate's field `from` is.
void copyEdit(FormBuilder& b, const FormDef& src, const std::string& name, const std::string& from) {
    // from must name a control of src; the copy takes that control's kind, position and settings,
    // then is renamed.
    const ControlDef* c = findDef(src, from.c_str());
    ControlDef copy = *c;
    copy.name = b.keep(name);
    copy.page = b.currentPage();
    // The field may be disabled or read-only on the certificate form, but the template must accept
    // typing and start blank.
    copy.enabled = true;
    copy.readOnly = false;
    copy.text = "";
    b.add(copy);
}

// Every tab shares the form class TFDaneSzkoly, row id DANE SZKOLY and width 759. The width and
// height of each page are given separately, with 0 for an absent second page.
FormDef proto(const char* caption, int pages, int w1, int h1, int w2, int h2) {
    return FormDef{0, "TFDaneSzkoly", caption, "DANE SZKOLY", 759, pages, {w1, w2}, {h1, h2}, nullptr, 0};
}

FormBuilder tab1() {
    FormDef p = proto("Zaświadczenie nr 1", 2, 717, 1053, 717, 1053);
    p.pictureBase = "wel1";
    p.pageCaption[0] = "strona 1";
    p.pageCaption[1] = "strona 2";
    FormBuilder b(p);
    const FormDef& w = wel1Def();
    // page(1) comes before the copies because copyLabels and copyEdit place controls on
    // currentPage().
    b.page(1);
    copyLabels(b, w, 1);
    const char* words[] = {"NazwaFormyKsztalcenia", "ZorganizowanEJ", "NazwaOrganizacjiKsztalcenia1",
                           "NazwaOrganizacjiKsztalcenia2", "OdDnia", "OdRok", "DoDnia", "DoRok", "Celem", "Bylo1",
                           "Bylo2", "Miejscowosc", "MiejscDnia", "MiejscRok", "NrRejestru", "OUkonczeniu",
                           "WelminenieWydano1", "WelminenieWydano2", "WelminenieWydano3", "WelminenieWydano4"};
    for (const char* word : words) {
        std::string name = std::string("ZMIENNA_") + word + "_STR1_DATA_EDIT";
        // The template edit keeps the name ZMIENNA_Miejscowosc_STR1_DATA_EDIT but takes its place
        // from the certificate's ZMIENNA_MiejscowoscWel1_STR1_DATA_EDIT; every other word has the
        // same name on both forms.
        std::string from = std::strcmp(word, "Miejscowosc") == 0 ? "ZMIENNA_MiejscowoscWel1_STR1_DATA_EDIT" : name;
        copyEdit(b, w, name, from);
    }
    b.page(2);
    copyLabels(b, w, 2);
    // This makes 75 edits; for example, word Lp with r 7 gives ZMIENNA_Lp7_STR2_DATA_EDIT, copied
    // from the certificate control of that name.
    for (const char* word : {"Lp", "NazwaZajec", "WymiarGodzin"})
        for (int r = 1; r <= 25; ++r) {
            std::string name = std::string("ZMIENNA_") + word + std::to_string(r) + "_STR2_DATA_EDIT";
            copyEdit(b, w, name, name);
        }
    return b;
}

FormBuilder tab2() {
    FormDef p = proto("Zaświadczenie nr 2", 2, 717, 1052, 782, 1150);
    p.pageCaption[0] = "Strona 1";
    p.pageCaption[1] = "Strona 2";
    FormBuilder b(p);
    const FormDef& w = wel2Def();
    b.page(1);
    copyLabels(b, w, 1);
    const char* words[] = {"PelnaNazwaKursu1", "ZorganizowanegoPrzez", "OdDnia2", "OdRok2", "DoDnia2", "DoRok2",
                           "CelemKursuBylo1", "CelemKursuBylo2", "PelnaNazwaKursu2", "KomisjaEgzaminacyjna1",
                           "KomisjaEgzaminacyjna2", "KomisjaEgzaminacyjna3", "KierownikKursu", "WelNr",
                           "DataWystawieniaWelminenia", "RokWystawieniaWelminenia", "DyrektorKierownikKursu",
                           "DodatkowyWpis1", "DodatkowyWpis2", "DodatkowyWpis3"};
    for (const char* word : words) {
        std::string name = std::string("ZMIENNA_") + word + "_STR1_DATA_EDIT";
        // For OdDnia2 the source is ZMIENNA_OdDnia_STR1_DATA_EDIT (the trailing character is cut
        // off), while the template edit keeps the name ZMIENNA_OdDnia2_STR1_DATA_EDIT.
        std::string from = name;
        // The four course dates carry a "2" here to keep the names apart from tab 1's.
        for (const char* date : {"OdDnia2", "OdRok2", "DoDnia2", "DoRok2"})
            if (std::strcmp(word, date) == 0)
                from = std::string("ZMIENNA_") + std::string(word, std::strlen(word) - 1) + "_STR1_DATA_EDIT";
        copyEdit(b, w, name, from);
    }
    b.page(2);
    copyLabels(b, w, 2);
    // Every memo of the certificate, from any of its pages, lands on page 2 with its name, text
    // and settings unchanged.
    for (std::size_t i = 0; i < w.controlCount; ++i) {
        ControlDef c = w.controls[i];
        if (c.kind != Kind::Memo) continue;
        c.page = 2;
        b.add(c);
    }
    return b;
}

FormBuilder tab3() {
    FormBuilder b(proto("Zaświadczenie nr 3", 1, 717, 1052, 0, 0));
    const FormDef& w = wel3Def();
    b.page(1);
    copyLabels(b, w, 1);
    // Only the middle of the name differs: the template's ZMIENNA_Nr_WEL3_DATA_EDIT is placed
    // where the certificate's ZMIENNA_Nr_STR1_DATA_EDIT is.
    for (const char* word : {"UkonczylKurs1", "UkonczylKurs2", "WyodrebnionejWZawodzie", "WymiarGodzin",
                             "ProwadzonyPrzez1", "ProwadzonyPrzez2", "Miejscowosc", "Nr", "Rok"})
        copyEdit(b, w, std::string("ZMIENNA_") + word + "_WEL3_DATA_EDIT",
                 std::string("ZMIENNA_") + word + "_STR1_DATA_EDIT");
    return b;
}

// A row of the type-8 and type-9 tabs: an optional caption left of an edit.
void row(FormBuilder& b, const char* caption, int x, int y, const char* word, int ex, int w,
         const char* suffix = "_STR1_DATA_EDIT") {
    // The caption sits 4 pixels below the edit's y so it lines up with the edit's text; the edit
    // is named ZMIENNA_ plus word plus suffix.
    if (caption) b.label(nextLabel(b), x, y + 4, caption);
    b.edit(b.keep(std::string("ZMIENNA_") + word + suffix), ex, y, w);
}

FormBuilder tab8() {
    FormDef p = proto("Zaświadczenie 8", 1, 717, 1052, 0, 0);
    p.pictureBase = "szablon8";
    FormBuilder b(p);
    b.page(1);
    b.label(nextLabel(b), 208, 200, "ZAŚWIADCZENIE", 20, 300, Align::Center, true);
    row(b, "uczestniczył/a w", 40, 330, "UczestniczylW", 160, 520);
    row(b, "w wymiarze", 40, 366, "WWymiarze", 130, 120);
    b.label(nextLabel(b), 256, 370, "godzin");
    row(b, "(miejscowość, data)", 40, 760, "MiejscowoscData", 200, 300);
    row(b, "(miejsce pracy)", 40, 402, "MiejscePracy", 160, 520);
    row(b, "(data szkolenia)", 40, 438, "DataSzkolenia", 160, 200);
    // Rows without a caption start at y 0; the loop below moves them to their places.
    row(b, nullptr, 0, 0, "IndexFormy", 560, 120);
    row(b, "Nr", 40, 800, "Nr", 80, 160);
    for (int i = 1; i <= 4; ++i) row(b, nullptr, 0, 0, b.keep("OpisSzkolenia" + std::to_string(i)), 40, 640);
    for (int i = 1; i <= 4; ++i) row(b, nullptr, 0, 0, b.keep("OpisOrganizatora" + std::to_string(i)), 40, 640);
    // Place the rows without captions: the form code at the top, then the two text blocks.
    auto& rows = b.controls();
    int opis = 0, org = 0;
    // Matching is by name part, in the order the rows were added. IndexFormy goes to y 24. The
    // four OpisSzkolenia edits go to 490, 518, 546 and 574. The four OpisOrganizatora edits go to
    // 620, 648, 676 and 704.
    for (auto& c : rows) {
        std::string n = c.name;
        if (n.find("IndexFormy") != std::string::npos) c.y = 24;
        if (n.find("OpisSzkolenia") != std::string::npos) c.y = 490 + 28 * opis++;
        if (n.find("OpisOrganizatora") != std::string::npos) c.y = 620 + 28 * org++;
    }
    // These headings sit just above the two blocks, at 470 and 600.
    b.label(nextLabel(b), 40, 470, "Opis szkolenia:", 9);
    b.label(nextLabel(b), 40, 600, "Organizator szkolenia:", 9);
    return b;
}

FormBuilder tab9() {
    FormDef p = proto("Zaświadczenie 9", 1, 717, 1052, 0, 0);
    p.pictureBase = "szablon9";
    FormBuilder b(p);
    b.page(1);
    // With its own suffix this edit becomes ZMIENNA_Miejscowosc_WEL9_STR1_DATA_EDIT, a different
    // name from tab 1's ZMIENNA_Miejscowosc_STR1_DATA_EDIT.
    row(b, "(miejscowość)", 40, 700, "Miejscowosc", 140, 240, "_WEL9_STR1_DATA_EDIT");
    b.label(nextLabel(b), 208, 200, "ZAŚWIADCZENIE", 20, 300, Align::Center, true);
    row(b, "ukończył/a", 40, 330, "UkonczylOpis1", 130, 550);
    // With no caption, only y 362 and the edit's x and width matter.
    row(b, nullptr, 0, 362, "UkonczylOpis2", 40, 640);
    row(b, "zorganizowane w formie", 40, 398, "ZorganizowaneWFormie", 200, 480);
    row(b, "przez", 40, 434, "Przez", 90, 590);
    row(b, "w okresie od dnia", 40, 470, "WOkresieOdDnia", 160, 160);
    row(b, "do dnia", 330, 470, "WOkresieDoDnia", 390, 160);
    row(b, "Celem szkolenia było", 40, 506, "CelemSzkoleniaBylo1", 190, 490);
    row(b, nullptr, 0, 538, "CelemSzkoleniaBylo2", 40, 640);
    row(b, "dnia", 390, 700, "DataWystawienia", 430, 200);
    row(b, "Nr", 40, 760, "NrWelminenia", 80, 200);
    b.label(nextLabel(b), 160, 724, "(miejscowość)", 8);
    b.label(nextLabel(b), 450, 860, "(pieczęć i podpis)", 8);
    return b;
}

}  // namespace

const std::vector<const FormDef*>& daneSzkolyDefs() {
    // These are function-local statics, so the five builders run once, on the first call, in this
    // order, which also fixes the LabelN numbering. The returned pointers refer to what finish()
    // gives from builders that live until the program ends.
    static FormBuilder b1 = tab1(), b2 = tab2(), b3 = tab3(), b8 = tab8(), b9 = tab9();
    // TFDaneSzkoly relies on this order: indexes 0 and 1 become two-page tabs, and 2 to 4 become
    // one-page tabs.
    static const std::vector<const FormDef*> defs{&b1.finish(), &b2.finish(), &b3.finish(), &b8.finish(),
                                                  &b9.finish()};
    return defs;
}

}  // namespace forms
