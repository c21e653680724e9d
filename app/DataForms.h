// The ten data-entry forms as the main window drives them: the learner form
// and the nine certificate forms hold exactly one learner in memory. The main
// window sees each form through this small table of operations, filled once
// at start-up (createDataForms) from the forms' own methods.
#pragma once

#include <array>
#include <functional>
#include <string>

#include "storage/RecordList.h"
#include "document/DocumentTypes.h"

class QDialog;

namespace app {

struct DataForm {
    QDialog* dialog = nullptr;
    std::function<void()> clear;                               // vFunClearForm
    std::function<void(RecordList<structDataRow>*)> collect;   // bFunFormToList / vFunFormToList
    std::function<void(RecordList<structDataRow>*)> load;      // vFunListToForm
    // Shows the form modally; the form's OK saves through forms::saveStudentData.
    std::function<int()> showModal;

    bool present() const { return dialog != nullptr; }
};

// Hooks of one form class that has the family's three methods.
template <class Form>
DataForm dataFormOf(Form* f) {
    DataForm d;
    d.dialog = f;
    d.clear = [f] { f->vFunClearForm(); };
    d.collect = [f](RecordList<structDataRow>* rows) { f->bFunFormToList(rows); };
    d.load = [f](RecordList<structDataRow>* rows) { f->vFunListToForm(rows); };
    d.showModal = [f] { return f->exec(); };
    return d;
}

struct FormSet {
    DataForm learner;              // FDaneUcznia
    std::array<DataForm, 9> cert;  // FWel1 .. FWel9
    QDialog* school = nullptr;     // FDaneSzkoly
    std::function<int()> showSchool;
    // The learner form's mode and edited table (bEditMode, strEditedTable).
    std::function<void(bool editMode, const std::string& table)> setLearnerMode;
};

// The program's one set.
FormSet& dataForms();

// Create FDaneSzkoly and FDaneUcznia, then FWel1..FWel9 (start-up puts the
// passive windows between the two calls) and fill dataForms(). Each returns
// the number of forms it made.
int createSchoolAndLearnerForms();
int createCertificateForms();

}  // namespace app
