// The learner form: its controls, clear, collect and load, and the checks and
// save of its OK button.
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include <set>

#include "storage/FileSys.h"
#include "forms_support.h"

using namespace formstest;

namespace {

class LearnerTest : public FormsTest {
protected:
    // Path of the working file that every check and save in these tests reads and writes; tests
    // that store a learner drop the tables they made so later cases start without them.
    std::string work() { return fn.strFunGetTmpFilePath(); }
    // Asserts that the existence check returns 0 for the table, then creates it with the id,
    // comp_name and value columns that structDataRow carries; an ASSERT inside this void helper
    // ends only the helper, not the calling test.
    void makeLearnerTable(const std::string& table) {
        ASSERT_EQ(fn.iFunCheckIsStudentExists(work(), table, true), 0);
        CppSQLite3DB db;
        db.OpenFile(work());
        // sqltext::ident is used for the name because it is built from a PESEL text, not written
        // as a fixed identifier.
        db.ExecuteStatement("create table " + sqltext::ident(table) + " ( id TEXT, comp_name TEXT, value TEXT );");
    }
    // The existence check gives 1 when the table is present, so any other result counts as absent
    // here.
    bool hasTable(const std::string& table) { return fn.iFunCheckIsStudentExists(work(), table, false) == 1; }
    std::vector<std::wstring> messages() { return dialogs.messageTexts(); }
    // Shows the form before clicking OK, because the tests judge success by the form being hidden
    // afterwards and failure by it staying visible.
    void ok() {
        ucz->show();
        ucz->OKButtonClick();
    }
};

// The exact text of the yes/no question that the existing-number tests compare against.
const wchar_t* const kQuestion = L"Ucze\u0144 o tym numerze PESEL ju\u017C istnieje, czy chcesz nadpisa\u0107 dane tego ucznia ?";

}  // namespace

TEST_F(LearnerTest, ControlsHaveTheirPlacesLimitsItemsAndTabOrder) {
    struct Case {
        const char* name;
        int x, y, w;
        int maxLength;
    } cases[] = {
        {"Imie_DATA_EDIT", 147, 41, 249, 48},       {"UrodzonyDnia_DATA_EDIT", 147, 93, 249, 46},
        {"NrDziennika_DATA_EDIT", 147, 205, 169, 48}, {"Nazwisko_DATA_EDIT", 147, 15, 249, 48},
        {"NumerPesel_DATA_EDIT", 147, 232, 169, 20},  {"Plec_DATA_COMBOBOX", 147, 67, 145, 0},
        {"UrodzonyRok_DATA_COMBOBOX", 147, 120, 97, 0}, {"UrodzonyMiasto_DATA_COMBOBOX", 147, 150, 169, 0},
        {"UrodzonyWoj_DATA_COMBOBOX", 147, 177, 169, 0},
    };
    // Components are found by their upper-cased names; every one of the nine is 21 pixels high, so
    // only x, y and width differ per case.
    for (const Case& c : cases) {
        QWidget* w = ucz->findComponent(QString::fromLatin1(c.name).toUpper());
        ASSERT_NE(w, nullptr) << c.name;
        EXPECT_EQ(w->geometry(), QRect(c.x, c.y, c.w, 21)) << c.name;
        // Only line edits are checked for maxLength; the 0 given for the combo boxes is never
        // compared.
        if (auto* e = qobject_cast<QLineEdit*>(w)) {
            EXPECT_EQ(e->maxLength(), c.maxLength) << c.name;
        }
    }
    EXPECT_EQ(ucz->windowTitle(), U("Dane słuchacza"));
    EXPECT_EQ(ucz->size(), QSize(411, 318));
    EXPECT_FALSE(ucz->Plec_DATA_COMBOBOX->isEditable());
    EXPECT_EQ(ucz->Plec_DATA_COMBOBOX->currentIndex(), -1);
    EXPECT_EQ(ucz->Plec_DATA_COMBOBOX->itemText(1), U("mężczyzna"));
    // Eight years, 1996 through 2003, each shown with the " r." suffix.
    ASSERT_EQ(ucz->UrodzonyRok_DATA_COMBOBOX->count(), 8);
    EXPECT_EQ(ucz->UrodzonyRok_DATA_COMBOBOX->itemText(0), "1996 r.");
    EXPECT_EQ(ucz->UrodzonyRok_DATA_COMBOBOX->itemText(7), "2003 r.");
    EXPECT_FALSE(ucz->bEditMode);
    EXPECT_TRUE(ucz->strEditedTable.empty());
    // Tab order: surname down to the PESEL number, then OK and Anuluj.
    QWidget* expected[] = {ucz->Nazwisko_DATA_EDIT, ucz->Imie_DATA_EDIT, ucz->Plec_DATA_COMBOBOX,
                           ucz->UrodzonyDnia_DATA_EDIT, ucz->UrodzonyRok_DATA_COMBOBOX,
                           ucz->UrodzonyMiasto_DATA_COMBOBOX, ucz->UrodzonyWoj_DATA_COMBOBOX,
                           ucz->NrDziennika_DATA_EDIT, ucz->NumerPesel_DATA_EDIT, ucz->OKButton, ucz->AnulujButton};
    // The listed widgets are the only tab stops that count; anything else met in the focus chain,
    // such as labels, is skipped until the next listed one.
    const std::set<QWidget*> stops(std::begin(expected), std::end(expected));
    for (std::size_t i = 0; i + 1 < std::size(expected); ++i) {
        QWidget* next = expected[i]->nextInFocusChain();
        while (!stops.count(next)) next = next->nextInFocusChain();  // labels, a combo box's own edit
        EXPECT_EQ(next, expected[i + 1]) << i;
    }
}

TEST_F(LearnerTest, ClearKeepsYearTownProvinceAndSexAndCollectGivesNineRows) {
    learner("Jan", "Kowalski", 1, "1 stycznia", "1999 r.", "Łódź", "łódzkie", "99010112345");
    ucz->NrDziennika_DATA_EDIT->setText("12");
    // The form is filled first, so the rows collected after clearing show which values survive the
    // clear: year, town, province and sex.
    ucz->vFunClearForm();
    RecordList<structDataRow> rows;
    ucz->vFunFormToList(&rows);
    // Rows come out in this fixed order, not in tab order; other tests rely on index 2 being the
    // sex row and index 7 the surname row.
    const char* expected[][2] = {{"Imie_DATA_EDIT", ""},
                                 {"UrodzonyDnia_DATA_EDIT", ""},
                                 {"Plec_DATA_COMBOBOX", "mężczyzna"},
                                 {"UrodzonyRok_DATA_COMBOBOX", "1999 r."},
                                 {"UrodzonyMiasto_DATA_COMBOBOX", "Łódź"},
                                 {"UrodzonyWoj_DATA_COMBOBOX", "łódzkie"},
                                 {"NrDziennika_DATA_EDIT", ""},
                                 {"Nazwisko_DATA_EDIT", ""},
                                 {"NumerPesel_DATA_EDIT", ""}};
    ASSERT_EQ(rows.size(), 9u);
    for (std::size_t i = 0; i < 9; ++i) {
        EXPECT_EQ(rows[i]->id, "DANE UCZNIA");
        EXPECT_EQ(rows[i]->comp_name, expected[i][0]);
        // testenv::A converts the expected UTF-8 text to the encoding the rows store.
        EXPECT_EQ(rows[i]->value, testenv::A(expected[i][1])) << expected[i][0];
    }
    // Nothing chosen: the sex row is empty.
    TFDaneUcznia fresh;
    RecordList<structDataRow> freshRows;
    fresh.vFunFormToList(&freshRows);
    EXPECT_EQ(freshRows[2]->value, "");
}

// Only the exact text of item 1 selects it; a differently cased, empty or other text leaves index
// 0 whatever came before, and no sex row at all leaves -1.
TEST_F(LearnerTest, LoadChoosesTheSexAndSkipsForeignRows) {
    struct Case {
        const char* value;  // nullptr: no sex row
        int before;
        int after;
    } cases[] = {{"mężczyzna", 0, 1}, {"Mężczyzna", 1, 0}, {"", 1, 0}, {"kobieta", 1, 0}, {nullptr, 1, -1}};
    for (const Case& c : cases) {
        ucz->Plec_DATA_COMBOBOX->setCurrentIndex(c.before);
        RecordList<structDataRow> rows;
        if (c.value) rows.push_back(row("DANE UCZNIA", "Plec_DATA_COMBOBOX", c.value));
        // A row naming no component on the form and a row under another id are both in the list;
        // loading must go on past them and still fill the surname and town.
        rows.push_back(row("DANE UCZNIA", "Brak_DATA_COMBOBOX", "x"));
        rows.push_back(row("WELMINENIE 1", "Nazwisko_DATA_EDIT", "Obcy"));
        rows.push_back(row("DANE UCZNIA", "Nazwisko_DATA_EDIT", "Nowak"));
        rows.push_back(row("DANE UCZNIA", "UrodzonyMiasto_DATA_COMBOBOX", "Kraków"));
        ucz->vFunListToForm(&rows);
        EXPECT_EQ(ucz->Plec_DATA_COMBOBOX->currentIndex(), c.after) << (c.value ? c.value : "none");
        EXPECT_EQ(ucz->Nazwisko_DATA_EDIT->text(), "Nowak");
        EXPECT_EQ(ucz->UrodzonyMiasto_DATA_COMBOBOX->currentText(), U("Kraków"));
    }
}

TEST_F(LearnerTest, ChecksRunInOrderAndStopAtTheFirstMissingValue) {
    struct Case {
        const char* first;
        const char* last;
        int sex;
        const char* pesel;
        // The cases show the order of checks: surname, first name, sex, then the PESEL characters.
        // A surname of three blanks passes, so the empty first name fails next. Spaces, '-' and
        // non-ASCII letters are rejected, while empty text, digits and ASCII letters are accepted.
        const wchar_t* message;  // nullptr: stored
    } cases[] = {
        {"", "", -1, "x y", L"Nazwisko ucznia jest wymagane"},
        {"", "   ", -1, "", L"Imi\u0119 ucznia jest wymagane"},
        {"Jan", "Kowalski", -1, "", L"P\u0142e\u0107 ucznia jest wymagana"},
        {"Jan", "Kowalski", 1, "8001 0112345", L"Numer PESEL nie jest prawid\u0142owy lub zawiera nie dozwolone znaki"},
        {"Jan", "Kowalski", 1, "80-01", L"Numer PESEL nie jest prawid\u0142owy lub zawiera nie dozwolone znaki"},
        {"Jan", "Kowalski", 1, "80ó1", L"Numer PESEL nie jest prawid\u0142owy lub zawiera nie dozwolone znaki"},
        {"Jan", "Kowalski", 1, "", nullptr},
        {"Jan", "Kowalski", 1, "80010112345", nullptr},
        {"Jan", "Kowalski", 1, "AB12cd", nullptr},
    };
    for (const Case& c : cases) {
        // Dialogs and the save count are reset for each case, so each expectation counts only that
        // case's OK click.
        dialogs.clear();
        saves = 0;
        learner(c.first, c.last, c.sex, "", "", "", "", c.pesel);
        ok();
        if (c.message) {
            ASSERT_EQ(dialogs.shown.size(), 1u) << c.pesel;
            EXPECT_EQ(dialogs.shown[0].text, c.message);
            EXPECT_EQ(dialogs.shown[0].caption, L"Brak danych");
            EXPECT_EQ(dialogs.shown[0].icon, platform::Icon::Warning);
            EXPECT_EQ(saves, 0);
            EXPECT_TRUE(ucz->isVisible());
        } else {
            EXPECT_TRUE(dialogs.shown.empty()) << c.pesel;
            EXPECT_EQ(saves, 1) << c.pesel;
            EXPECT_FALSE(ucz->isVisible());
            // Each stored learner is a table of its own for the next case.
            CppSQLite3DB db;
            db.OpenFile(work());
            // The stored table is named "PESEL" plus the number, "PESEL" alone for the empty case;
            // dropping it keeps the next case with that number from meeting the existing-number
            // question.
            db.ExecuteStatement("drop table if exists " + sqltext::ident("PESEL" + std::string(c.pesel)) + ";");
        }
    }
}

TEST_F(LearnerTest, FirstLettersOfTheNamesGoUpperCase) {
    const char* cases[][2] = {{"jan", "Jan"}, {"łukasz", "Łukasz"}, {"jan maria", "Jan maria"}, {"Ewa", "Ewa"}};
    for (const auto& c : cases) {
        learner(c[0], c[0], 0, "", "", "", "", "");
        CppSQLite3DB db;
        // The working file may not exist before the first save; the drop removes the table left by
        // the previous case's empty number.
        if (filesys::fileExists(work())) {
            db.OpenFile(work());
            db.ExecuteStatement("drop table if exists PESEL;");
            db.CloseFile();
        }
        ok();
        // The fields are read after OK, so the capitalisation is written back to the form: only
        // the first letter changes, Polish letters included, and "jan maria" becomes "Jan maria".
        EXPECT_EQ(ucz->Imie_DATA_EDIT->text(), U(c[1]));
        EXPECT_EQ(ucz->Nazwisko_DATA_EDIT->text(), U(c[1]));
    }
}

TEST_F(LearnerTest, TownAndProvinceAreRememberedEvenWhenACheckFails) {
    learner("", "", -1, "", "", "Zakopane", "małopolskie", "");
    ok();
    EXPECT_EQ(saves, 0);
    // Hiding and showing again reloads the town and province lists, which must already hold the
    // values entered before the check failed, while the typed edit text is kept.
    ucz->hide();
    ucz->UrodzonyMiasto_DATA_COMBOBOX->setEditText("typed");
    ucz->show();  // the lists are read anew; the shown texts stay
    EXPECT_GE(ucz->UrodzonyMiasto_DATA_COMBOBOX->findText("Zakopane"), 0);
    EXPECT_GE(ucz->UrodzonyWoj_DATA_COMBOBOX->findText(U("małopolskie")), 0);
    EXPECT_EQ(ucz->UrodzonyMiasto_DATA_COMBOBOX->currentText(), "typed");
}

TEST_F(LearnerTest, AddingAnExistingPeselAsksAndNoStoresNothing) {
    makeLearnerTable("PESEL123");
    learner("Jan", "Kowalski", 1, "", "", "", "", "123");
    // The queued answer is taken by the next question dialog.
    dialogs.queueAnswer(platform::Answer::No);
    ok();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, kQuestion);
    EXPECT_EQ(dialogs.shown[0].caption, L"Zapis");
    EXPECT_EQ(dialogs.shown[0].buttons, platform::Buttons::YesNo);
    EXPECT_EQ(saves, 0);
    EXPECT_TRUE(ucz->isVisible());
    dialogs.queueAnswer(platform::Answer::Yes);
    ok();
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(ucz->isVisible());
}

TEST_F(LearnerTest, TheFirstLearnerOfANewDocumentCreatesTheWorkingFile) {
    ASSERT_FALSE(filesys::fileExists(work()));
    learner("Jan", "Kowalski", 1, "", "", "", "", "1");
    ok();
    EXPECT_TRUE(filesys::fileExists(work()));
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(dialogs.shown.empty());
}

// Edit mode and the edited table are set directly, as opening a stored learner for editing would
// set them.
TEST_F(LearnerTest, EditingAsksBeforeTakingAnotherLearnersNumber) {
    makeLearnerTable("PESEL1");
    makeLearnerTable("PESEL2");
    ucz->bEditMode = true;
    ucz->strEditedTable = "PESEL1";
    // The form drops nothing itself: the save replaces the learner's table,
    // the old one included, in one transaction.
    // Number unchanged: saved without a question.
    learner("Jan", "Kowalski", 1, "", "", "", "", "1");
    ok();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(hasTable("PESEL1"));

    // Another learner's number: the question; No changes nothing.
    learner("Jan", "Kowalski", 1, "", "", "", "", "2");
    dialogs.queueAnswer(platform::Answer::No);
    ok();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].text, kQuestion);
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(hasTable("PESEL1"));
    EXPECT_TRUE(hasTable("PESEL2"));
    EXPECT_TRUE(ucz->isVisible());

    // Yes: the save runs.
    dialogs.queueAnswer(platform::Answer::Yes);
    ok();
    EXPECT_EQ(saves, 2);

    // A new number not in the document moves the learner without a question.
    dialogs.clear();
    learner("Jan", "Kowalski", 1, "", "", "", "", "3");
    ok();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(saves, 3);
    EXPECT_TRUE(hasTable("PESEL1"));
}

TEST_F(LearnerTest, EditingOnlyTheLetterCaseOfTheNumberKeepsTheLearnersOwnTable) {
    // Tables differing only in letter case are one table to the working file:
    // such an edit replaces the learner's own table without asking about "another" learner.
    makeLearnerTable("PESELab1");
    ucz->bEditMode = true;
    ucz->strEditedTable = "PESELab1";
    // "AB1" gives the table name PESELAB1, which the working file's SQLite treats as the same
    // table as PESELab1.
    learner("Jan", "Kowalski", 1, "", "", "", "", "AB1");
    ok();
    EXPECT_TRUE(dialogs.shown.empty());
    EXPECT_EQ(saves, 1);
    EXPECT_FALSE(ucz->isVisible());
}

TEST_F(LearnerTest, AFailedSaveKeepsTheFormOpen) {
    // The save reports failure; the form must stay visible and keep the entered first name.
    saveResult = false;
    learner("Jan", "Kowalski", 1, "", "", "", "", "5");
    ok();
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(ucz->isVisible());
    EXPECT_EQ(ucz->Imie_DATA_EDIT->text(), "Jan");
}

TEST_F(LearnerTest, AnUnreadableWorkingFileGivesTheExistenceError) {
    // A folder where the working file should be: the existence check fails.
    ASSERT_TRUE(fn.bFunCreateDirWithAccess(work()));
    learner("Jan", "Kowalski", 1, "", "", "", "", "5");
    ok();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, L"B\u0142\u0105d");
    // rfind with position 0 returning 0 is a prefix test; the message goes on past this prefix.
    EXPECT_EQ(dialogs.shown[0].text.rfind(L"B\u0142\u0105d zapisu danych.\n\n", 0), 0u);
    EXPECT_EQ(saves, 0);
}

// A city table without the expected column makes the town list fail to load. The error is shown
// once, and the provinces added beforehand still appear.
TEST_F(LearnerTest, AnUnreadableTownListIsReportedAndTheProvincesStillLoad) {
    ASSERT_TRUE(fn.bFunStudentDataAddProvince(testenv::A("śląskie")));
    {
        CppSQLite3DB db;
        db.OpenFile(fn.strFunGetSettingsFilePath(false));
        db.ExecuteStatement("drop table if exists city; create table city ( other TEXT );");
    }
    ucz->show();
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, L"B\u0142\u0105d");
    EXPECT_EQ(dialogs.shown[0].text.rfind(L"B\u0142\u0105d podczas pr\u00F3by wczytania listy miast.\n", 0), 0u);
    EXPECT_GE(ucz->UrodzonyWoj_DATA_COMBOBOX->findText(U("śląskie")), 0);
}

TEST_F(LearnerTest, StoredTextsLongerThanTheTypingLimitAreKeptWhole) {
    // Sixty characters, beyond the surname's typing limit of 48, must come back whole from load
    // and collect.
    const std::string longName(60, 'N');
    RecordList<structDataRow> rows;
    rows.push_back(row("DANE UCZNIA", "Nazwisko_DATA_EDIT", longName.c_str()));
    ucz->vFunListToForm(&rows);
    RecordList<structDataRow> out;
    ucz->vFunFormToList(&out);
    EXPECT_EQ(out[7]->value, longName);
    // Loading a longer text lifts the limit; clearing sets it back to 48.
    ucz->vFunClearForm();  // the limit for typing is back
    EXPECT_EQ(ucz->Nazwisko_DATA_EDIT->maxLength(), 48);
}
