// Certificate forms 4 to 9: the learner's data copied from the learner form
// after every load, whatever the stored rows say.
#include "forms49_support.h"

using namespace formstest;

namespace {

// A learner as given to learner(), plus the texts the joined fields must read. name joins first
// and last with one space, birthDate joins day and year with one space, and birthPlace joins town
// and province with ", ".
struct Learner {
    const char* what;
    const char *first, *last, *day, *year, *town, *province, *pesel;
    // what the joined fields read
    const char *name, *birthDate, *birthPlace;
};

// Joins never trim. An empty town gives ", pomorskie", and the all-empty learner gives " ", " "
// and ", ". In the last row, the letter outside the code page becomes "?" in the joined name,
// while the PESEL keeps it unchanged.
const Learner kLearners[] = {
    {"full", "Anna", "Nowak", "3 marca", "1999 r.", "Gdańsk", "pomorskie", "99030312345", "Anna Nowak",
     "3 marca 1999 r.", "Gdańsk, pomorskie"},
    {"no town", "Anna", "Nowak", "3 marca", "1999 r.", "", "pomorskie", "99030312345", "Anna Nowak",
     "3 marca 1999 r.", ", pomorskie"},
    {"no province", "Anna", "Nowak", "3 marca", "1999 r.", "Gdańsk", "", "99030312345", "Anna Nowak",
     "3 marca 1999 r.", "Gdańsk, "},
    {"nothing", "", "", "", "", "", "", "", " ", " ", ", "},
    {"no first name", "", "Nowak", "", "2001 r.", "Łódź", "łódzkie", "01", " Nowak", " 2001 r.", "Łódź, łódzkie"},
    // joins go through the code page, the PESEL copy does not
    {"letter outside the code page", "Anna", "Nowak\u0108", "3 marca", "1999 r.", "Gdańsk", "pomorskie",
     "99\u0108", "Anna Nowak?", "3 marca 1999 r.", "Gdańsk, pomorskie"},
};

// Picks which of a learner's expected values a target field must show.
enum class Source { Name, BirthDate, BirthPlace, Pesel };

struct Target {
    int form;
    const char* field;
    Source source;
};

// Forms 4 to 7 each receive four fields, form 8 only the name, and form 9 three, with its birth
// fields under its own names. No PESEL reaches forms 8 or 9. That makes 20 targets.
const Target kTargets[] = {
    {4, "ZMIENNA_ImieNazwisko_STR1_DATA_EDIT", Source::Name},
    {4, "ZMIENNA_DataUrodzenia_STR1_DATA_EDIT", Source::BirthDate},
    {4, "ZMIENNA_MiejsceUrodzenia_STR1_DATA_EDIT", Source::BirthPlace},
    {4, "ZMIENNA_PESEL_STR1_DATA_EDIT", Source::Pesel},
    {5, "ZMIENNA_ImieNazwisko_STR1_DATA_EDIT", Source::Name},
    {5, "ZMIENNA_DataUrodzenia_STR1_DATA_EDIT", Source::BirthDate},
    {5, "ZMIENNA_MiejsceUrodzenia_STR1_DATA_EDIT", Source::BirthPlace},
    {5, "ZMIENNA_PESEL_STR1_DATA_EDIT", Source::Pesel},
    {6, "ZMIENNA_ImieNazwisko_STR1_DATA_EDIT", Source::Name},
    {6, "ZMIENNA_DataUrodzenia_STR1_DATA_EDIT", Source::BirthDate},
    {6, "ZMIENNA_MiejsceUrodzenia_STR1_DATA_EDIT", Source::BirthPlace},
    {6, "ZMIENNA_PESEL_STR1_DATA_EDIT", Source::Pesel},
    {7, "ZMIENNA_ImieNazwisko_STR1_DATA_EDIT", Source::Name},
    {7, "ZMIENNA_DataUrodzenia_STR1_DATA_EDIT", Source::BirthDate},
    {7, "ZMIENNA_MiejsceUrodzenia_STR1_DATA_EDIT", Source::BirthPlace},
    {7, "ZMIENNA_PESEL_STR1_DATA_EDIT", Source::Pesel},
    {8, "ZMIENNA_ImieNazwisko_STR1_DATA_EDIT", Source::Name},
    {9, "ZMIENNA_ImieNazwisko_STR1_DATA_EDIT", Source::Name},
    {9, "ZMIENNA_UrodzonyDnia_STR1_DATA_EDIT", Source::BirthDate},
    {9, "ZMIENNA_UrodzonyW_STR1_DATA_EDIT", Source::BirthPlace},
};

class Forms49LearnerTest : public Forms49Test {};

TEST_F(Forms49LearnerTest, LoadCopiesTheLearnerOverStoredRows) {
    for (const Learner& l : kLearners) {
        SCOPED_TRACE(l.what);
        learner(l.first, l.last, 0, l.day, l.year, l.town, l.province, l.pesel);
        // Every learner field has a stale stored value; the copy wins over it.
        RecordList<structDataRow> rows;
        // Each target gets a stored row with a stale text, keyed by its own form's rowId. All rows
        // go into one list.
        for (const Target& t : kTargets) rows.push_back(row(form(t.form)->rowId().c_str(), t.field, "stara wartość"));
        // All six forms load the same list. Each must still show the learner's data, not the
        // stored text.
        for (int n = 4; n <= 9; ++n) form(n)->vFunListToForm(&rows);
        for (const Target& t : kTargets) {
            SCOPED_TRACE(std::to_string(t.form) + " " + t.field);
            // Maps the target's source to the expected text of the current learner.
            const char* expected = t.source == Source::Name        ? l.name
                                   : t.source == Source::BirthDate ? l.birthDate
                                   : t.source == Source::BirthPlace ? l.birthPlace
                                                                    : l.pesel;
            EXPECT_EQ(text(form(t.form), t.field), U(expected));
        }
    }
}

TEST_F(Forms49LearnerTest, OnlyTheLearnerFieldsAreCopied) {
    // Without any row of the forms, the loads leave every other field empty.
    learner("Anna", "Nowak", 0, "3 marca", "1999 r.", "Gdańsk", "pomorskie", "99030312345");
    RecordList<structDataRow> none;
    for (int n = 4; n <= 9; ++n) {
        SCOPED_TRACE(n);
        // Fields are filled before the load, so any non-target field found empty afterwards was
        // emptied by the load itself.
        fillAll(form(n));
        form(n)->vFunListToForm(&none);
        int filled = 0;
        for (const std::string& name : dataNames(def49(n))) {
            bool target = false;
            // A name is a target only if some kTargets entry has this form and exactly this field
            // name.
            for (const Target& t : kTargets) target |= t.form == n && name == t.field;
            // Target fields are only counted here. Their copied values are checked by the test
            // above.
            if (target)
                ++filled;
            else
                EXPECT_EQ(text(form(n), name), "") << name;
        }
        // The counts repeat kTargets per form: 4 for forms 4 to 7, 1 for form 8 and 3 for form 9.
        // A target name missing from the form's data names would lower the count and fail here.
        int expected = n <= 7 ? 4 : n == 8 ? 1 : 3;
        EXPECT_EQ(filled, expected);
    }
}

}  // namespace
