/*
 * Gives form 1 its behaviour on top of TFWelBase; the constructor hands the base the definition
 * from wel1Def. The overrides give the base two name tables, each built once in a function-local
 * static. learnerCopies maps learner fields onto page-1 edits, and templateCopies lists pairs of
 * edit names, almost all of them a name paired with itself. vFunCopyLearnerData lets the base copy
 * first and then writes the sex-dependent word endings. vFunFixUps refills empty legal lines, and
 * vFunFillSampleData writes placeholder text into every data edit except the legal lines.
 */
#include "forms/Wel1Unit.h"

#include <string>

#include "forms/FormTables.h"

// Starts null; nothing in this file assigns it.
TFWel1* FWel1 = nullptr;

namespace {

// Each row pairs one of the four small-print page-1 edits with its text. Both vFunFixUps and
// templateCopies walk this table, so any row added here needs a matching edit in the form
// definition.
const char* const kLegal[4][2] = {
    {"ZMIENNA_WelminenieWydano1_STR1_DATA_EDIT",
     "Zaświadczenie wydano na podstawie § 6 rozporządzenia Ministra Edukacji i Nauki"},
    {"ZMIENNA_WelminenieWydano2_STR1_DATA_EDIT",
     "z dnia 3 lutego 2006 r. w sprawie uzyskania i uzupełniania przez osoby dorosłe"},
    {"ZMIENNA_WelminenieWydano3_STR1_DATA_EDIT",
     "wiedzy ogólnej, umiejętności i kwalifikacji zawodowych w formach pozaszkolnych"},
    {"ZMIENNA_WelminenieWydano4_STR1_DATA_EDIT", "(Dz. U. Nr 31, poz. 215)."},
};

// Page 1 sample texts, in the order of the form's edits.
const char* const kSample1[][2] = {
    {"ZMIENNA_ImieNazwisko_STR1_DATA_EDIT", "imię i nazwisko"},
    {"ZMIENNA_DataUrodzenia_STR1_DATA_EDIT", "1 stycznia"},
    {"ZMIENNA_UrodzonyRok_STR1_DATA_EDIT", "1980"},
    {"ZMIENNA_NazwaFormyKsztalcenia_STR1_DATA_EDIT", "przykład"},
    {"ZMIENNA_NazwaOrganizacjiKsztalcenia2_STR1_DATA_EDIT", "przykład"},
    {"ZMIENNA_UrodzonyMiasto_STR1_DATA_EDIT", "przykład"},
    {"ZMIENNA_UrodzonyWoj_STR1_DATA_EDIT", "przykład"},
    {"ZMIENNA_PanI_STR1_DATA_EDIT", "i"},
    {"ZMIENNA_UrodzonyA_STR1_DATA_EDIT", "a"},
    {"ZMIENNA_UkonczylA_STR1_DATA_EDIT", "a"},
    {"ZMIENNA_ZorganizowanEJ_STR1_DATA_EDIT", "ej"},
    {"ZMIENNA_NazwaOrganizacjiKsztalcenia1_STR1_DATA_EDIT", "przykład"},
    {"ZMIENNA_OdDnia_STR1_DATA_EDIT", "1 stycznia"},
    {"ZMIENNA_OdRok_STR1_DATA_EDIT", "2010"},
    {"ZMIENNA_DoDnia_STR1_DATA_EDIT", "1 stycznia"},
    {"ZMIENNA_DoRok_STR1_DATA_EDIT", "2011"},
    {"ZMIENNA_Bylo1_STR1_DATA_EDIT", "przykład"},
    {"ZMIENNA_Celem_STR1_DATA_EDIT", "przykład"},
    {"ZMIENNA_Bylo2_STR1_DATA_EDIT", "przykład"},
    {"ZMIENNA_MiejscowoscWel1_STR1_DATA_EDIT", "miejscowosc"},
    {"ZMIENNA_MiejscDnia_STR1_DATA_EDIT", "miejsc. dnia"},
    {"ZMIENNA_MiejscRok_STR1_DATA_EDIT", "2011"},
    {"ZMIENNA_NrRejestru_STR1_DATA_EDIT", "123456789"},
    {"ZMIENNA_OUkonczeniu_STR1_DATA_EDIT", "o ukonczeniu"},
    {"ZMIENNA_MENiS_STR1_DATA_EDIT", "MEN-III/I"},
};

// Rebuilds a page-2 row name the same way the table's loop does. For example, rowName("Lp", 3)
// gives ZMIENNA_Lp3_STR2_DATA_EDIT.
std::string rowName(const char* word, int row) {
    return std::string("ZMIENNA_") + word + std::to_string(row) + "_STR2_DATA_EDIT";
}

}  // namespace

TFWel1::TFWel1(QWidget* parent) : TFWelBase(forms::wel1Def(), true, parent) {}

const std::vector<forms::LearnerCopy>& TFWel1::learnerCopies() const {
    // Each entry lists the form edit, a learner field, a separator and a second learner field.
    // Only the name row has a second field, joined with one space; the other rows carry nulls.
    static const std::vector<forms::LearnerCopy> copies{
        {"ZMIENNA_ImieNazwisko_STR1_DATA_EDIT", "Imie_DATA_EDIT", " ", "Nazwisko_DATA_EDIT"},
        {"ZMIENNA_DataUrodzenia_STR1_DATA_EDIT", "UrodzonyDnia_DATA_EDIT", nullptr, nullptr},
        {"ZMIENNA_UrodzonyRok_STR1_DATA_EDIT", "UrodzonyRok_DATA_COMBOBOX", nullptr, nullptr},
        {"ZMIENNA_UrodzonyMiasto_STR1_DATA_EDIT", "UrodzonyMiasto_DATA_COMBOBOX", nullptr, nullptr},
        {"ZMIENNA_UrodzonyWoj_STR1_DATA_EDIT", "UrodzonyWoj_DATA_COMBOBOX", nullptr, nullptr},
    };
    return copies;
}

// The endings are written after the base copy, since they are not in learnerCopies. With
// "mężczyzna" the three edits get empty, "y" and empty, so the page reads Pan, urodzony, ukończył.
// Any other value gives "i", "a", "a", which reads Pani, urodzona, ukończyła. The match is exact,
// so a capitalised value also counts as a woman.
void TFWel1::vFunCopyLearnerData() {
    TFWelBase::vFunCopyLearnerData();
    // Any text but exactly "mężczyzna", the empty one included, counts as a woman.
    const bool man = learnerText("Plec_DATA_COMBOBOX") == QString::fromUtf8("mężczyzna");
    set("ZMIENNA_PanI_STR1_DATA_EDIT", man ? QString() : QStringLiteral("i"));
    set("ZMIENNA_UrodzonyA_STR1_DATA_EDIT", man ? QStringLiteral("y") : QStringLiteral("a"));
    set("ZMIENNA_UkonczylA_STR1_DATA_EDIT", man ? QString() : QStringLiteral("a"));
}

// Only empty lines are filled, so typed text is kept. A line cleared to empty gets its kLegal text
// back on the next call.
void TFWel1::vFunFixUps() {
    for (const auto& line : kLegal)
        if (get(line[0]).isEmpty()) set(line[0], QString::fromUtf8(line[1]));
}

// kSample1 covers page 1, including the preset MEN-III/I. The loop then writes the same three
// placeholder words into all 25 rows, 75 edits in all.
void TFWel1::vFunFillSampleData() {
    for (const auto& s : kSample1) set(s[0], QString::fromUtf8(s[1]));
    for (int r = 1; r <= 25; ++r) {
        set(rowName("Lp", r).c_str(), QStringLiteral("Lp"));
        set(rowName("NazwaZajec", r).c_str(), QStringLiteral("przedmiot"));
        set(rowName("WymiarGodzin", r).c_str(), QStringLiteral("godziny"));
    }
}

const std::vector<forms::TemplateCopy>& TFWel1::templateCopies() const {
    // Built once by an immediately invoked lambda. It holds 11 same-name pairs, the Miejscowosc
    // pair, 4 more same-name pairs, the 4 legal lines and 75 row edits: 95 entries in all.
    static const std::vector<forms::TemplateCopy> copies = [] {
        std::vector<forms::TemplateCopy> v;
        auto same = [&v](const char* n) { v.push_back({n, n}); };
        for (const char* n : {"ZMIENNA_NazwaFormyKsztalcenia_STR1_DATA_EDIT",
                              "ZMIENNA_NazwaOrganizacjiKsztalcenia1_STR1_DATA_EDIT",
                              "ZMIENNA_NazwaOrganizacjiKsztalcenia2_STR1_DATA_EDIT",
                              "ZMIENNA_ZorganizowanEJ_STR1_DATA_EDIT", "ZMIENNA_OdDnia_STR1_DATA_EDIT",
                              "ZMIENNA_OdRok_STR1_DATA_EDIT", "ZMIENNA_DoDnia_STR1_DATA_EDIT",
                              "ZMIENNA_DoRok_STR1_DATA_EDIT", "ZMIENNA_Celem_STR1_DATA_EDIT",
                              "ZMIENNA_Bylo1_STR1_DATA_EDIT", "ZMIENNA_Bylo2_STR1_DATA_EDIT"})
            same(n);
        // This is the only pair of two different names. ZMIENNA_Miejscowosc has no edit on this
        // form and is paired with the form's MiejscowoscWel1.
        v.push_back({"ZMIENNA_Miejscowosc_STR1_DATA_EDIT", "ZMIENNA_MiejscowoscWel1_STR1_DATA_EDIT"});
        for (const char* n : {"ZMIENNA_MiejscDnia_STR1_DATA_EDIT", "ZMIENNA_MiejscRok_STR1_DATA_EDIT",
                              "ZMIENNA_NrRejestru_STR1_DATA_EDIT", "ZMIENNA_OUkonczeniu_STR1_DATA_EDIT"})
            same(n);
        for (const auto& line : kLegal) same(line[0]);
        // Names made once and kept for the program's life.
        static std::vector<std::string> names;
        // Reserved for exactly the 75 names pushed below. Every name is pushed before any c_str()
        // is taken, so later growth of the vector cannot move the strings those pointers refer to.
        names.reserve(75);
        for (int r = 1; r <= 25; ++r)
            for (const char* word : {"Lp", "NazwaZajec", "WymiarGodzin"}) names.push_back(rowName(word, r));
        for (const std::string& n : names) same(n.c_str());
        return v;
    }();
    return copies;
}
