// Creation of the data-entry forms and the table of their operations.
#include "app/DataForms.h"

#include <QDialog>

#include "forms/DaneSzkoly.h"
#include "forms/DaneUczniaUnit.h"
#include "forms/FormServices.h"
#include "forms/Wel1Unit.h"
#include "forms/Wel2Unit.h"
#include "forms/Wel3Unit.h"
#include "forms/Wel4Unit.h"
#include "forms/Wel5Unit.h"
#include "forms/Wel6Unit.h"
#include "forms/Wel7Unit.h"
#include "forms/Wel8Unit.h"
#include "forms/Wel9Unit.h"

namespace app {

FormSet& dataForms() {
    static FormSet set;
    return set;
}

namespace {

// A certificate form made on first use. What reaches it before that (a clear,
// a put-off load) waits and is handed to it as soon as it is made, so a form
// made late holds what it would hold had it been made at start-up.
template <class Form>
DataForm onDemand(Form*& global, int index) {
    struct Waiting {
        std::function<void(Form*)> step;  // the last clear or put-off load
    };
    auto waiting = std::make_shared<Waiting>();
    auto make = [&global, index, waiting]() -> Form* {
        if (!global) {
            global = new Form;
            dataForms().cert[index].dialog = global;
            if (waiting->step) {
                auto step = std::move(waiting->step);
                waiting->step = nullptr;
                step(global);
            }
        }
        return global;
    };
    // Runs now on a made form, or waits for it (replacing what waited: a
    // clear or a load gives the form all its data controls anew).
    auto whenMade = [&global, waiting](std::function<void(Form*)> step) {
        if (global) step(global);
        else waiting->step = std::move(step);
    };
    DataForm d;
    d.make = make;
    d.clear = [whenMade] { whenMade([](Form* f) { f->vFunClearForm(); }); };
    d.collect = [make](RecordList<structDataRow>* rows) { make()->bFunFormToList(rows); };
    d.load = [make, waiting](RecordList<structDataRow>* rows) {
        waiting->step = nullptr;
        make()->vFunListToForm(rows);
    };
    d.loadLater = [whenMade](std::shared_ptr<const RecordList<structDataRow>> rows) {
        // The learner's data as the learner form holds it now, with these rows.
        QHash<QString, QString> learner = FDaneUcznia ? FDaneUcznia->dataTexts() : QHash<QString, QString>();
        whenMade([rows = std::move(rows), learner = std::move(learner)](Form* f) {
            f->vFunListToFormLater(rows, learner);
        });
    };
    d.showModal = [make] { return make()->exec(); };
    return d;
}

// The certificate forms' rows, kept for the forms that load later.
std::shared_ptr<const RecordList<structDataRow>> copyOfRows(const RecordList<structDataRow>& rows) {
    auto copy = std::make_shared<RecordList<structDataRow>>();
    copy->reserve(rows.size());
    for (const auto& r : rows)
        if (r && r->id != "DANE UCZNIA") copy->push_back(std::make_unique<structDataRow>(*r));
    return copy;
}

}  // namespace

void FormSet::loadLearner(RecordList<structDataRow>* rows) {
    dropped_ = false;
    if (learner.load) learner.load(rows);
    // A certificate form that can wait is filled when it is looked at (drawn,
    // shown or collected by a save), with the same rows and learner data.
    std::shared_ptr<const RecordList<structDataRow>> later;
    for (DataForm& form : cert) {
        if (form.loadLater) {
            if (!later) later = copyOfRows(*rows);
            form.loadLater(later);
        } else if (form.load) {
            form.load(rows);
        }
    }
}

void FormSet::clearForNewLearner() {
    dropped_ = false;
    if (learner.clear) learner.clear();
    for (DataForm& form : cert)
        if (form.clear) form.clear();
}

void FormSet::dropLearner() {
    clearForNewLearner();
    dropped_ = true;
}

bool FormSet::collectLearner(RecordList<structDataRow>* rows) {
    if (dropped_) return false;
    if (learner.collect) learner.collect(rows);
    for (DataForm& form : cert)
        if (form.collect) form.collect(rows);
    return true;
}

QDialog* FormSet::learnerCertificate(int index) {
    return dropped_ || index < 0 || index >= int(cert.size()) ? nullptr : cert[index].form();
}

int createSchoolAndLearnerForms() {
    FormSet& set = dataForms();
    FDaneSzkoly = nullptr;
    forms::makeSchoolForm = [] {
        if (!FDaneSzkoly) FDaneSzkoly = new TFDaneSzkoly;
    };
    set.school = [] {
        forms::makeSchoolForm();
        return static_cast<QDialog*>(FDaneSzkoly);
    };
    set.showSchool = [] {
        forms::makeSchoolForm();
        return FDaneSzkoly->exec();
    };
    // The learner form too is made on first use: the first learner loaded,
    // added or cleared makes it, before any certificate form reads from it.
    FDaneUcznia = nullptr;
    auto learner = [] {
        if (!FDaneUcznia) {
            FDaneUcznia = new TFDaneUcznia;
            dataForms().learner.dialog = FDaneUcznia;
        }
        return FDaneUcznia;
    };
    set.learner.make = [learner]() -> QDialog* { return learner(); };
    set.learner.clear = [learner] { learner()->vFunClearForm(); };
    set.learner.collect = [learner](RecordList<structDataRow>* rows) { learner()->vFunFormToList(rows); };
    set.learner.load = [learner](RecordList<structDataRow>* rows) { learner()->vFunListToForm(rows); };
    set.learner.showModal = [learner] { return learner()->exec(); };
    set.setLearnerMode = [learner](bool edit, const std::string& table) {
        TFDaneUcznia* f = learner();
        f->bEditMode = edit;
        if (edit) f->strEditedTable = table;
    };
    return 2;
}

int createCertificateForms() {
    FormSet& set = dataForms();
    FWel1 = nullptr;
    FWel2 = nullptr;
    FWel3 = nullptr;
    FWel4 = nullptr;
    FWel5 = nullptr;
    FWel6 = nullptr;
    FWel7 = nullptr;
    FWel8 = nullptr;
    FWel9 = nullptr;
    set.cert[0] = onDemand(FWel1, 0);
    set.cert[1] = onDemand(FWel2, 1);
    set.cert[2] = onDemand(FWel3, 2);
    set.cert[3] = onDemand(FWel4, 3);
    set.cert[4] = onDemand(FWel5, 4);
    set.cert[5] = onDemand(FWel6, 5);
    set.cert[6] = onDemand(FWel7, 6);
    set.cert[7] = onDemand(FWel8, 7);
    set.cert[8] = onDemand(FWel9, 8);
    return 9;
}

}  // namespace app
