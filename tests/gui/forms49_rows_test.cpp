// Certificate forms 4 to 9: collecting one row per data control in declared
// order, loading rows back by control name, and the rules of which rows count.
#include "forms49_support.h"

using namespace formstest;

namespace {

// FormCase: one entry per form. It holds the form number, how many rows its collect adds, the id
// every row of that form carries, and the names of its first and last data controls.
struct FormCase {
    int number;
    std::size_t rows;
    const char* rowId;
    const char* firstName;
    const char* lastName;
};

// Each rows count must equal the number of non-label controls in def49(number), because the
// collect test checks the count and also each name by index. Form 6 writes its rows under
// "WELMINENIE 1", not under an id of its own.
const FormCase kForms[] = {
    {4, 12, "WELMINENIE 4", "ZMIENNA_ImieNazwisko_STR1_DATA_EDIT", "ZMIENNA_UkonczylKurs2_STR1_DATA_EDIT"},
    {5, 12, "WELMINENIE 5", "ZMIENNA_ImieNazwisko_STR1_DATA_EDIT", "ZMIENNA_UkonczylKurs2_STR1_DATA_EDIT"},
    {6, 12, "WELMINENIE 1", "ZMIENNA_ImieNazwisko_STR1_DATA_EDIT", "ZMIENNA_UkonczylKurs2_STR1_DATA_EDIT"},
    {7, 41, "WELMINENIE 7", "ZMIENNA_ImieNazwisko_STR1_DATA_EDIT", "ZMIENNA_Ocena7_STR2_DATA_COMBOBOX"},
    {8, 16, "WELMINENIE 8", "ZMIENNA_UczestniczylW_STR1_DATA_EDIT", "ZMIENNA_OpisOrganizatora4_STR1_DATA_EDIT"},
    {9, 14, "WELMINENIE 9", "ZMIENNA_Miejscowosc_STR1_DATA_EDIT", "ZMIENNA_NrWelminenia_STR1_DATA_EDIT"},
};

// The register number field of each form, an editable field every form has.
const char* numberField(int n) {
    // Form 9's register field has a different name from forms 4 to 8. The load test writes and
    // reads whichever name this returns.
    return n == 9 ? "ZMIENNA_NrWelminenia_STR1_DATA_EDIT" : "ZMIENNA_Nr_STR1_DATA_EDIT";
}

// Every test starts with the same learner, so a field filled by a learner copy has a value known
// in advance.
class Forms49RowsTest : public Forms49Test {
protected:
    void SetUp() override {
        Forms49Test::SetUp();
        // The sex argument 0 and the PESEL are given so that every learner copy in forms 4 to 9
        // has a source.
        learner("Jan", "Kowalski", 0, "12 maja", "1998 r.", "Kraków", "małopolskie", "98051212345");
    }

    // What the learner copies put into a learner field, for the learner above.
    static QString learnerValue(const std::string& name) {
        // The name is joined with one space. Day and year are joined with one space, giving "12
        // maja 1998 r.". Town and province are joined with ", ". Any other name gets an empty
        // string; the caller asks only for fields that a learner copy targets.
        if (name == "ZMIENNA_ImieNazwisko_STR1_DATA_EDIT") return U("Jan Kowalski");
        if (name == "ZMIENNA_DataUrodzenia_STR1_DATA_EDIT" || name == "ZMIENNA_UrodzonyDnia_STR1_DATA_EDIT")
            return U("12 maja 1998 r.");
        if (name == "ZMIENNA_MiejsceUrodzenia_STR1_DATA_EDIT" || name == "ZMIENNA_UrodzonyW_STR1_DATA_EDIT")
            return U("Kraków, małopolskie");
        if (name == "ZMIENNA_PESEL_STR1_DATA_EDIT") return U("98051212345");
        return QString();
    }
};

TEST_F(Forms49RowsTest, CollectGivesOneRowPerDataControlInDeclaredOrder) {
    for (const FormCase& c : kForms) {
        SCOPED_TRACE(c.number);
        forms::TFWelMember* f = form(c.number);
        // The form is cleared first so every collected value should be empty. Since the loop
        // expects "" even for learner fields, the collect itself runs no learner copy.
        f->vFunClearForm();
        RecordList<structDataRow> rows;
        // This row must still be first afterwards: bFunFormToList appends to the list and leaves
        // rows already in it alone.
        rows.push_back(row("DANE UCZNIA", "Imie_DATA_EDIT", "Jan"));  // the list is appended to
        ASSERT_TRUE(f->bFunFormToList(&rows));
        // One row is added per data control and none per label. For form 7 that is 41 new rows, so
        // 42 in all.
        ASSERT_EQ(rows.size(), c.rows + 1);
        EXPECT_EQ(rows[0]->comp_name, "Imie_DATA_EDIT");
        EXPECT_EQ(rows[1]->comp_name, c.firstName);
        EXPECT_EQ(rows.back()->comp_name, c.lastName);
        std::vector<std::string> expected = dataNames(def49(c.number));
        // The loop starts at 1 and compares with expected[i - 1] because index 0 is the row pushed
        // before the collect.
        for (std::size_t i = 1; i < rows.size(); ++i) {
            EXPECT_EQ(rows[i]->id, c.rowId);
            EXPECT_EQ(rows[i]->comp_name, expected[i - 1]);
            EXPECT_EQ(rows[i]->value, "");
        }
    }
}

TEST_F(Forms49RowsTest, LoadOfCollectedRowsRestoresEveryControl) {
    for (const FormCase& c : kForms) {
        SCOPED_TRACE(c.number);
        forms::TFWelMember* f = form(c.number);
        // Each control gets "wartość <its name>", so a value that lands in the wrong control shows
        // up as a mismatch.
        fillAll(f);
        RecordList<structDataRow> rows;
        f->bFunFormToList(&rows);
        // The clear comes between collect and load. The check on the last control proves that the
        // text seen after the load came from the rows and was not left over.
        f->vFunClearForm();
        EXPECT_EQ(text(f, c.lastName), "");
        f->vFunListToForm(&rows);
        for (const std::string& name : dataNames(def49(c.number))) {
            SCOPED_TRACE(name);
            QString learnerField = learnerValue(name);
            bool copied = false;
            // A field that a learner copy targets shows the learner value, not its stored row.
            // This means the load runs the learner copies after it applies the rows.
            for (const forms::LearnerCopy& l : f->learnerCopies()) copied |= name == l.to;
            if (copied)
                EXPECT_EQ(text(f, name), learnerField);
            else
                EXPECT_EQ(text(f, name), U("wartość ") + QString::fromLatin1(name.c_str()));
        }
    }
}

TEST_F(Forms49RowsTest, LoadTakesOnlyRowsOfTheFormsOwnIdByName) {
    struct LoadCase {
        const char* what;
        std::vector<std::pair<std::string, std::string>> rows;  // id ("" = the form's own), comp_name; value "v<i>"
        const char* expected;                                    // the number field after the load
    };
    for (const FormCase& c : kForms) {
        SCOPED_TRACE(c.number);
        const std::string own = c.rowId;
        const std::string nr = numberField(c.number);
        // the kind part is matched as written, the rest of the name in any case
        std::string lower = nr;
        // Only the part before "_STR1" is lowered, so "ZMIENNA_Nr_STR1_DATA_EDIT" becomes
        // "zmienna_nr_STR1_DATA_EDIT". The "name in other case" case still expects "v0", so the
        // name match ignores case in that part.
        for (std::size_t i = 0; i < lower.find("_STR1"); ++i)
            lower[i] = static_cast<char>(std::tolower(static_cast<unsigned char>(lower[i])));
        // Form 4 is given form 5's id and every other form is given form 4's id. This way the id
        // is never the form's own.
        const std::string other = c.number == 4 ? "WELMINENIE 5" : "WELMINENIE 4";
        // An expected "" means the field lost "stare" although no row matched, so a load empties
        // it either way. In "id in other case", substr(11) keeps the text after "WELMINENIE ",
        // giving for example "welminenie 4", which the exact id match rejects. Form 6's own id is
        // "WELMINENIE 1", so even form 6 ignores "WELMINENIE 6". Rows are applied in order, so the
        // last matching row sets the value. An unknown name is skipped, and a label's name sets
        // nothing.
        const LoadCase cases[] = {
            {"own row", {{own, nr}}, "v0"},
            {"later row wins", {{own, nr}, {own, nr}}, "v1"},
            {"another form's id", {{other, nr}}, ""},
            {"id in other case", {{"welminenie " + own.substr(11), nr}}, ""},
            {"id with a trailing blank", {{own + " ", nr}}, ""},
            {"id ending in 6", {{"WELMINENIE 6", nr}}, ""},
            {"name in other case", {{own, lower}}, "v0"},
            {"unknown name, then own", {{own, "ZMIENNA_Nieznane_STR1_DATA_EDIT"}, {own, nr}}, "v1"},
            {"a label's name", {{own, "STALY_Nr_STR1_DATA_LABEL"}}, ""},
        };
        forms::TFWelMember* f = form(c.number);
        for (const LoadCase& lc : cases) {
            SCOPED_TRACE(lc.what);
            RecordList<structDataRow> rows;
            for (std::size_t i = 0; i < lc.rows.size(); ++i)
                rows.push_back(row(lc.rows[i].first.c_str(), lc.rows[i].second.c_str(),
                                   ("v" + std::to_string(i)).c_str()));
            // The field is reset to "stare" before each case, so an expected "" shows that this
            // load emptied it and not an earlier one.
            setText(f, nr, U("stare"));
            f->vFunListToForm(&rows);
            EXPECT_EQ(text(f, nr), U(lc.expected));
            // The label's text is checked after every load. It is expected empty only on form 9,
            // and the loads leave it as the form built it.
            EXPECT_EQ(text(f, "STALY_Nr_STR1_DATA_LABEL").isEmpty(), c.number == 9);  // captions stay
        }
    }
}

// U+0108 is outside the program's code page, so after a collect and load it returns as "?". The
// Polish letters in the same text survive the round trip.
TEST_F(Forms49RowsTest, TextsOutsideTheCodePageComeBackWithItsReplacement) {
    forms::TFWelMember* f = form(5);
    setText(f, "ZMIENNA_ProwadzonyPrzez1_STR1_DATA_EDIT", U("Zespół Szkół \u0108"));
    RecordList<structDataRow> rows;
    f->bFunFormToList(&rows);
    f->vFunListToForm(&rows);
    EXPECT_EQ(text(f, "ZMIENNA_ProwadzonyPrzez1_STR1_DATA_EDIT"), U("Zespół Szkół ?"));
}

TEST_F(Forms49RowsTest, LongTextsAreKeptWhole) {
    forms::TFWelMember* f = form(7);
    // 5000 characters go through the collect and the load without being cut.
    QString longText(5000, QLatin1Char('x'));
    setText(f, "ZMIENNA_NazwaZajec3_STR2_DATA_EDIT", longText);
    RecordList<structDataRow> rows;
    f->bFunFormToList(&rows);
    f->vFunListToForm(&rows);
    EXPECT_EQ(text(f, "ZMIENNA_NazwaZajec3_STR2_DATA_EDIT"), longText);
}

}  // namespace
