/*
 * Builds and runs the learner dialog: labels, edits and combo boxes at fixed positions, registered
 * by name and read and written as rows under id DANE UCZNIA. Each showing reloads the town and
 * province lists in Polish alphabetical order and puts the focus on the surname. OK first records
 * the typed town and province, then checks the surname, first name, sex and PESEL text, and
 * capitalises the first letter of both names. It asks before overwriting an existing table named
 * PESEL plus the number. Saving goes through forms::saveStudentData, and the dialog closes only
 * when that reports success.
 */
#include "forms/DaneUczniaUnit.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>

#include <algorithm>
#include <cctype>
#include <vector>

#include "forms/FormServices.h"
#include "platform/core/Dialogs.h"
#include "storage/TextCodec.h"
#include "storage/classFunction.h"

TFDaneUcznia* FDaneUcznia = nullptr;

namespace {

// Eight preset years; the box is editable, so any other year can be typed.
const char* const kYears = "1996 r.\n1997 r.\n1998 r.\n1999 r.\n2000 r.\n2001 r.\n2002 r.\n2003 r.";

// Converts between the ANSI code page the storage uses and Qt text, through classFunction; narrow
// goes the other way.
QString wide(const std::string& ansi) { return QString::fromStdWString(forms::lib().wstrFunAnsiToWide(ansi)); }
std::string narrow(const QString& text) { return forms::lib().strFunWideToAnsi(text.toStdWString()); }

// A Polish text of this source file as a message text.
std::wstring W(const char* utf8) { return textcodec::utf8ToWide(utf8); }

// Shows the warning and then moves the focus to the control that needs data; callers return right
// after this.
void warnMissing(const char* utf8, QWidget* focus) {
    platform::showWarning(W(utf8), W("Brak danych"));
    focus->setFocus();
}

// Same message layout as the template form: the Polish first line in ANSI, followed by the
// collected ossError text.
void showStoreError(const char* firstLine) {
    classFunction& f = forms::lib();
    std::ostringstream message;
    message << textcodec::ansi(firstLine) << f.ossError.str();
    platform::showError(f.wstrFunStreamToWide(message));
}

}  // namespace

TFDaneUcznia::TFDaneUcznia(QWidget* parent) : TableForm(parent) {
    setWindowTitle(QString::fromUtf8("Dane słuchacza"));
    setFixedSize(411, 318);

    // Labels end where their control begins, whatever the caption's width.
    auto label = [this](QLabel*& member, const char* name, const char* caption, int x, int y, int w, int h) {
        member = new QLabel(QString::fromUtf8(caption), this);
        int width = std::max(w, member->sizeHint().width());
        member->setGeometry(x + w - width, y, width, h);
        registerComponent(member, QString::fromLatin1(name));
    };
    auto edit = [this](QLineEdit*& member, const char* name, int x, int y, int w, int maxLength) {
        member = new QLineEdit(this);
        member->setGeometry(x, y, w, 21);
        member->setMaxLength(maxLength);
        registerComponent(member, QString::fromLatin1(name));
    };
    auto combo = [this](QComboBox*& member, const char* name, int x, int y, int w, bool typing) {
        member = new QComboBox(this);
        member->setEditable(typing);
        member->setGeometry(x, y, w, 21);
        // With NoInsert, typing changes only the text; new towns and provinces enter the stored
        // lists through the add calls in OKButtonClick.
        member->setInsertPolicy(QComboBox::NoInsert);
        registerComponent(member, QString::fromLatin1(name));
    };
    auto button = [this](QPushButton*& member, const char* name, const char* caption, int x, QStyle::StandardPixmap icon) {
        member = new QPushButton(style()->standardIcon(icon), QString::fromUtf8(caption), this);
        // All buttons share the row at y 275.
        member->setGeometry(x, 275, 75, 25);
        member->setAutoDefault(false);
        member->setDefault(false);
        registerComponent(member, QString::fromLatin1(name));
    };

    label(Label1, "Label1", "imię", 122, 44, 18, 13);
    label(dnia, "dnia", "urodzony dnia", 73, 96, 66, 13);
    label(Label4, "Label4", "urodzony w (miasto)", 46, 153, 93, 13);
    label(Label5, "Label5", "urodzony (województwo)", 23, 181, 116, 13);
    label(Label8, "Label8", "płeć", 117, 69, 22, 13);
    label(Label2, "Label2", "urodzony w roku", 61, 124, 78, 13);
    label(Label3, "Label3", "nr ucznia na świadectwie", 19, 208, 119, 13);
    label(Label6, "Label6", "nazwisko", 98, 18, 44, 13);
    label(Label7, "Label7", "numer PESEL", 71, 235, 66, 13);
    edit(Imie_DATA_EDIT, "Imie_DATA_EDIT", 147, 41, 249, 48);
    edit(UrodzonyDnia_DATA_EDIT, "UrodzonyDnia_DATA_EDIT", 147, 93, 249, 46);
    combo(Plec_DATA_COMBOBOX, "Plec_DATA_COMBOBOX", 147, 67, 145, false);
    Plec_DATA_COMBOBOX->addItems({QStringLiteral("kobieta"), QString::fromUtf8("mężczyzna")});
    // Index -1 means no sex is chosen, which OKButtonClick refuses.
    Plec_DATA_COMBOBOX->setCurrentIndex(-1);
    button(OKButton, "OKButton", "OK", 232, QStyle::SP_DialogOkButton);
    button(AnulujButton, "AnulujButton", "Anuluj", 312, QStyle::SP_DialogCancelButton);
    combo(UrodzonyRok_DATA_COMBOBOX, "UrodzonyRok_DATA_COMBOBOX", 147, 120, 97, true);
    UrodzonyRok_DATA_COMBOBOX->addItems(QString::fromLatin1(kYears).split(QLatin1Char('\n')));
    UrodzonyRok_DATA_COMBOBOX->setCurrentIndex(-1);
    combo(UrodzonyMiasto_DATA_COMBOBOX, "UrodzonyMiasto_DATA_COMBOBOX", 147, 150, 169, true);
    combo(UrodzonyWoj_DATA_COMBOBOX, "UrodzonyWoj_DATA_COMBOBOX", 147, 177, 169, true);
    edit(NrDziennika_DATA_EDIT, "NrDziennika_DATA_EDIT", 147, 205, 169, 48);
    edit(Nazwisko_DATA_EDIT, "Nazwisko_DATA_EDIT", 147, 15, 249, 48);
    edit(NumerPesel_DATA_EDIT, "NumerPesel_DATA_EDIT", 147, 232, 169, 20);
    // These editable boxes start with blank text rather than showing an item.
    for (QComboBox* c : {UrodzonyRok_DATA_COMBOBOX, UrodzonyMiasto_DATA_COMBOBOX, UrodzonyWoj_DATA_COMBOBOX})
        c->setEditText(QString());

    QWidget* order[] = {Nazwisko_DATA_EDIT, Imie_DATA_EDIT, Plec_DATA_COMBOBOX, UrodzonyDnia_DATA_EDIT,
                        UrodzonyRok_DATA_COMBOBOX, UrodzonyMiasto_DATA_COMBOBOX, UrodzonyWoj_DATA_COMBOBOX,
                        NrDziennika_DATA_EDIT, NumerPesel_DATA_EDIT, OKButton, AnulujButton};
    // Chains the focus order from the surname to Cancel, one pair at a time.
    for (std::size_t i = 0; i + 1 < std::size(order); ++i) setTabOrder(order[i], order[i + 1]);

    connect(OKButton, &QPushButton::clicked, this, [this] { OKButtonClick(); });
    connect(AnulujButton, &QPushButton::clicked, this, [this] { AnulujButtonClick(); });
}

// The three texts are read before vFunClearFields empties the editable boxes, then put back. The
// sex box is not editable, so vFunClearFields leaves it alone.
void TFDaneUcznia::vFunClearForm() {
    // Birth year, town and province carry over to the next learner.
    std::string year = narrow(UrodzonyRok_DATA_COMBOBOX->currentText());
    std::string town = narrow(UrodzonyMiasto_DATA_COMBOBOX->currentText());
    std::string province = narrow(UrodzonyWoj_DATA_COMBOBOX->currentText());
    vFunClearFields();
    UrodzonyRok_DATA_COMBOBOX->setEditText(wide(year));
    UrodzonyMiasto_DATA_COMBOBOX->setEditText(wide(town));
    UrodzonyWoj_DATA_COMBOBOX->setEditText(wide(province));
}

void TFDaneUcznia::vFunClearFields() {
    for (int i = 0; i < componentCount(); ++i) {
        const QString name = componentName(i);
        // The name part decides what is cleared, so labels and buttons are skipped.
        if (name.contains(QLatin1String("_DATA_EDIT")))
            setControlText(component(i), QString());
        else if (name.contains(QLatin1String("_DATA_COMBOBOX"))) {
            // A list without typing keeps its choice when its text is emptied.
            auto* c = qobject_cast<QComboBox*>(component(i));
            // Only Plec is non-editable here, so its selected index survives.
            if (c && c->isEditable()) c->setEditText(QString());
        }
    }
}

void TFDaneUcznia::vFunFormToList(RecordList<structDataRow>* rows) { collectRows("DANE UCZNIA", rows); }

void TFDaneUcznia::vFunListToForm(RecordList<structDataRow>* rows) {
    // A loaded learner shows its own rows only: a field it has no row for is
    // empty, and no sex is chosen, whatever the learner before it held.
    vFunClearFields();
    // vFunClearFields leaves the sex choice, so it is reset here before the rows load.
    Plec_DATA_COMBOBOX->setCurrentIndex(-1);
    loadRows("DANE UCZNIA", rows);
}

void TFDaneUcznia::vFunSetLoadedValue(QWidget* w, const QString& name, const std::string& value) {
    // The stored value is compared in the ANSI code page: exactly mężczyzna selects index 1, and
    // any other value, including an empty one, selects kobieta at index 0.
    if (w == Plec_DATA_COMBOBOX && name.contains(QLatin1String("Plec_DATA_COMBOBOX"))) {
        Plec_DATA_COMBOBOX->setCurrentIndex(value == textcodec::ansi("mężczyzna") ? 1 : 0);
        return;
    }
    TableForm::vFunSetLoadedValue(w, name, value);
}

namespace {

// Replaces a combo box's items by the names in the Polish alphabet's order
// (as the learner tree sorts); an empty name is no choice and is left out.
// The shown text stays.
void setItems(QComboBox* box, std::vector<std::string> names) {
    // Names that are empty or made only of spaces are dropped.
    names.erase(std::remove_if(names.begin(), names.end(),
                               [](const std::string& n) { return n.find_first_not_of(' ') == std::string::npos; }),
                names.end());
    // Orders names by the code page 1250 sort key compared as unsigned bytes, and falls back to
    // the raw bytes when two keys are equal. Because the sort is stable, exact duplicates stay in
    // their original order and are not removed.
    std::stable_sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        const std::string ka = textcodec::cp1250SortKey(a), kb = textcodec::cp1250SortKey(b);
        auto less = [](char x, char y) { return (unsigned char)x < (unsigned char)y; };
        if (ka != kb) return std::lexicographical_compare(ka.begin(), ka.end(), kb.begin(), kb.end(), less);
        return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), less);
    });
    // The shown text is saved because clear() and index -1 would leave the box blank; it is put
    // back as edit text with no item selected.
    QString shown = box->currentText();
    QStringList items;
    for (const std::string& n : names) items << wide(n);
    box->clear();
    box->addItems(items);
    box->setCurrentIndex(-1);
    box->setEditText(shown);
}

// A list that could not be read keeps the items it had, or takes the names
// read before the failure.
void loadItems(QComboBox* box, bool read, const std::vector<std::string>& names) {
    // A read that succeeds with no names empties the list; a failed read with no names keeps the
    // old items.
    if (read || !names.empty()) setItems(box, names);
}

}  // namespace

void TFDaneUcznia::FormShow() {
    std::vector<std::string> names;
    // The same vector is reused, so it is cleared between the two reads.
    bool read = forms::lib().bFunStudentDataLoadCityList(&names);
    if (!read) showStoreError("Błąd podczas próby wczytania listy miast.\n");
    loadItems(UrodzonyMiasto_DATA_COMBOBOX, read, names);
    names.clear();
    read = forms::lib().bFunStudentDataLoadProvinceList(&names);
    if (!read) showStoreError("Błąd podczas próby wczytania listy województw.\n");
    loadItems(UrodzonyWoj_DATA_COMBOBOX, read, names);
}

void TFDaneUcznia::showEvent(QShowEvent* e) {
    FormShow();
    TableForm::showEvent(e);
    // Typing goes to the surname at once, on every showing.
    Nazwisko_DATA_EDIT->setFocus(Qt::ActiveWindowFocusReason);
    activateWindow();
}

void TFDaneUcznia::keyPressEvent(QKeyEvent* e) {
    // Neither button is the default button: Enter stores nothing (Escape
    // does nothing on any data form).
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) {
        e->accept();
        return;
    }
    TableForm::keyPressEvent(e);
}

void TFDaneUcznia::AnulujButtonClick() { reject(); }

// No check happens here; for example, the text 12345 gives PESEL12345, and bFunCheckPeselText
// decides whether it may be used.
std::string TFDaneUcznia::strFunStudentTableName() { return "PESEL" + narrow(NumerPesel_DATA_EDIT->text()); }

bool TFDaneUcznia::bFunPeselTextAllowed(const std::string& ansiPesel) {
    // The test works byte by byte on the narrow text, so bytes of Polish letters fail. std::all_of
    // is true on an empty range, which is why an empty text passes.
    return std::all_of(ansiPesel.begin(), ansiPesel.end(), [](char ch) {
        return (ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z');
    });
}

bool TFDaneUcznia::bFunCheckPeselText() {
    // The number names the learner's table: only ASCII letters and digits.
    if (bFunPeselTextAllowed(narrow(NumerPesel_DATA_EDIT->text()))) return true;
    warnMissing("Numer PESEL nie jest prawidłowy lub zawiera nie dozwolone znaki", NumerPesel_DATA_EDIT);
    return false;
}

// Returns false when no save function is installed, so the dialog stays open.
bool TFDaneUcznia::bFunSave() { return forms::saveStudentData && forms::saveStudentData(); }

void TFDaneUcznia::OKButtonClick() {
    // Town and province are remembered before any check, whatever follows.
    forms::lib().bFunStudentDataAddCity(narrow(UrodzonyMiasto_DATA_COMBOBOX->currentText()));
    forms::lib().bFunStudentDataAddProvince(narrow(UrodzonyWoj_DATA_COMBOBOX->currentText()));

    if (Nazwisko_DATA_EDIT->text().isEmpty()) return warnMissing("Nazwisko ucznia jest wymagane", Nazwisko_DATA_EDIT);
    if (Imie_DATA_EDIT->text().isEmpty()) return warnMissing("Imię ucznia jest wymagane", Imie_DATA_EDIT);
    if (Plec_DATA_COMBOBOX->currentIndex() < 0) return warnMissing("Płeć ucznia jest wymagana", Plec_DATA_COMBOBOX);
    if (!bFunCheckPeselText()) return;

    // Reached only after every check has passed.
    for (QLineEdit* e : {Imie_DATA_EDIT, Nazwisko_DATA_EDIT}) {
        std::string t = narrow(e->text());
        // Only the first byte is upper-cased, with textcodec::cp1250Upper; the rest of the name
        // stays as typed.
        if (!t.empty()) t[0] = char(textcodec::cp1250Upper(static_cast<unsigned char>(t[0])));
        e->setText(wide(t));
    }

    classFunction& f = forms::lib();
    const std::string path = f.strFunGetTmpFilePath();
    const std::string table = strFunStudentTableName();
    // True only when the user answers Yes.
    auto askOverwrite = [] {
        return platform::dialogs().message(
                   W("Uczeń o tym numerze PESEL już istnieje, czy chcesz nadpisać dane tego ucznia ?"), W("Zapis"),
                   platform::Icon::Warning, platform::Buttons::YesNo) == platform::Answer::Yes;
    };

    if (bEditMode) {
        // Letter case does not tell two tables apart in the working file.
        const bool sameTable = std::equal(table.begin(), table.end(), strEditedTable.begin(), strEditedTable.end(),
                                          [](char a, char b) { return std::tolower((unsigned char)a) == std::tolower((unsigned char)b); });
        if (!sameTable) {
            // The number now names another learner's table: ask before replacing it.
            int found = f.iFunCheckIsStudentExists(path, table, false);
            if (found < 0) return showStoreError("Błąd zapisu danych.\n\n");
            if (found == 1 && !askOverwrite()) return;
        }
        // The save drops the old table and writes the new one in one
        // transaction: a failure on the way leaves the learner as stored.
        if (bFunSave()) accept();
        return;
    }

    // A new learner always gets the existence check, with true as the third argument instead of
    // false.
    int found = f.iFunCheckIsStudentExists(path, table, true);
    if (found < 0) return showStoreError("Błąd zapisu danych.\n\n");
    if (found == 1 && !askOverwrite()) return;
    if (bFunSave()) accept();
}
