// The learner form "Dane słuchacza": the current learner's personal data for
// the whole program. Its controls are stored as the "DANE UCZNIA" rows of the
// learner's table, and the certificate forms copy from them.
#pragma once

#include <string>

#include "forms/TableForm.h"

class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

class TFDaneUcznia : public forms::TableForm {
    Q_OBJECT
public:
    explicit TFDaneUcznia(QWidget* parent = nullptr);

    // Set by the main window's learner commands before the form is shown.
    bool bEditMode = false;          // false: add a learner; true: edit strEditedTable
    std::string strEditedTable;      // table of the edited learner ("PESEL" + number)

    // Empties the data fields; birth year, town, province and the sex choice stay.
    void vFunClearForm();
    // Appends the nine "DANE UCZNIA" rows in component order.
    void vFunFormToList(RecordList<structDataRow>* rows);
    // Every field emptied and no sex chosen, then the "DANE UCZNIA" rows by
    // control name (later rows win): nothing of the learner shown before stays.
    void vFunListToForm(RecordList<structDataRow>* rows);

    void FormShow();      // reads the town and province lists anew
    void OKButtonClick(); // checks, then stores the learner; closes when stored
    void AnulujButtonClick();

    // The learner's table name: "PESEL" and the number as typed (narrow text).
    std::string strFunStudentTableName();
    // A PESEL text is only ASCII letters and digits (an empty one passes).
    static bool bFunPeselTextAllowed(const std::string& ansiPesel);
    // The number in NumerPesel_DATA_EDIT may name the learner's table; when it
    // may not, the warning is shown, the edit gets the focus and the result is false.
    bool bFunCheckPeselText();

private:
    // Empties every edit and every combo box with typing.
    void vFunClearFields();

public:
    QLabel* Label1 = nullptr;
    QLineEdit* Imie_DATA_EDIT = nullptr;
    QLabel* dnia = nullptr;
    QLineEdit* UrodzonyDnia_DATA_EDIT = nullptr;
    QLabel* Label4 = nullptr;
    QLabel* Label5 = nullptr;
    QComboBox* Plec_DATA_COMBOBOX = nullptr;
    QLabel* Label8 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* AnulujButton = nullptr;
    QComboBox* UrodzonyRok_DATA_COMBOBOX = nullptr;
    QComboBox* UrodzonyMiasto_DATA_COMBOBOX = nullptr;
    QComboBox* UrodzonyWoj_DATA_COMBOBOX = nullptr;
    QLabel* Label3 = nullptr;
    QLineEdit* NrDziennika_DATA_EDIT = nullptr;
    QLabel* Label6 = nullptr;
    QLineEdit* Nazwisko_DATA_EDIT = nullptr;
    QLabel* Label7 = nullptr;
    QLineEdit* NumerPesel_DATA_EDIT = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void vFunSetLoadedValue(QWidget* w, const QString& name, const std::string& value) override;

private:
    bool bFunSave();
};

extern TFDaneUcznia* FDaneUcznia;
