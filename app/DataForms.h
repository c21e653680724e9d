// The ten data-entry forms as the main window drives them: the learner form
// and the nine certificate forms hold exactly one learner in memory. The main
// window sees each form through this small table of operations, filled once
// at start-up (createDataForms) from the forms' own methods. The forms are
// made on first use, and a certificate form is filled with a loaded learner
// only when it is looked at.
#pragma once

#include <array>
#include <functional>
#include <memory>
#include <string>

#include "storage/RecordList.h"
#include "document/DocumentTypes.h"

class QDialog;

namespace app {

struct DataForm {
    // The form; null until a form made on first use is made (see form()).
    QDialog* dialog = nullptr;
    std::function<void()> clear;                               // vFunClearForm
    std::function<void(RecordList<structDataRow>*)> collect;   // bFunFormToList / vFunFormToList
    std::function<void(RecordList<structDataRow>*)> load;      // vFunListToForm
    // Shows the form modally; the form's OK saves through forms::saveStudentData.
    std::function<int()> showModal;
    // A form made on first use: makes it when needed and returns it.
    std::function<QDialog*()> make;
    // vFunListToForm put off until the form is looked at; empty: load at once.
    // Called after the learner form has been loaded with the same rows.
    std::function<void(std::shared_ptr<const RecordList<structDataRow>>)> loadLater;

    // The form holding what it has been given, made now if need be.
    QDialog* form() const { return make ? make() : dialog; }
    bool present() const { return dialog != nullptr || bool(make); }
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
    std::function<QDialog*()> school;  // FDaneSzkoly, made on first use
    std::function<int()> showSchool;
    // The learner form's mode and edited table (bEditMode, strEditedTable).
    std::function<void(bool editMode, const std::string& table)> setLearnerMode;

    // The learner's rows into the ten forms, the learner form first: every
    // certificate form copies the learner's data from it.
    void loadLearner(RecordList<structDataRow>* rows);
    // Empties the ten forms for a learner about to be typed in.
    void clearForNewLearner();
    // Empties the ten forms after a learner could not be loaded: they hold no
    // learner until the next load or clear, and give nothing to print or save.
    void dropLearner();
    // The ten forms' rows in their transfer order; false, with nothing
    // collected, while the forms hold no learner.
    bool collectLearner(RecordList<structDataRow>* rows);
    // Certificate form `cert` holding the learner; null while there is none.
    QDialog* learnerCertificate(int cert);

private:
    bool dropped_ = false;
};

// The program's one set.
FormSet& dataForms();

// Create FDaneSzkoly and FDaneUcznia, then FWel1..FWel9 (start-up puts the
// passive windows between the two calls) and fill dataForms(). Each returns
// the number of forms it provides; every one of them is made on first use.
int createSchoolAndLearnerForms();
int createCertificateForms();

}  // namespace app
