// Creation of the data-entry forms and the table of their operations.
#include "app/DataForms.h"

#include <QDialog>

#include "forms/DaneSzkoly.h"
#include "forms/DaneUczniaUnit.h"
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

int createSchoolAndLearnerForms() {
    FormSet& set = dataForms();
    FDaneSzkoly = new TFDaneSzkoly;
    set.school = FDaneSzkoly;
    set.showSchool = [] { return FDaneSzkoly->exec(); };
    FDaneUcznia = new TFDaneUcznia;
    TFDaneUcznia* f = FDaneUcznia;
    set.learner.dialog = f;
    set.learner.clear = [f] { f->vFunClearForm(); };
    set.learner.collect = [f](RecordList<structDataRow>* rows) { f->vFunFormToList(rows); };
    set.learner.load = [f](RecordList<structDataRow>* rows) { f->vFunListToForm(rows); };
    set.learner.showModal = [f] { return f->exec(); };
    set.setLearnerMode = [f](bool edit, const std::string& table) {
        f->bEditMode = edit;
        if (edit) f->strEditedTable = table;
    };
    return 2;
}

int createCertificateForms() {
    FormSet& set = dataForms();
    set.cert[0] = dataFormOf(FWel1 = new TFWel1);
    set.cert[1] = dataFormOf(FWel2 = new TFWel2);
    set.cert[2] = dataFormOf(FWel3 = new TFWel3);
    set.cert[3] = dataFormOf(FWel4 = new TFWel4);
    set.cert[4] = dataFormOf(FWel5 = new TFWel5);
    set.cert[5] = dataFormOf(FWel6 = new TFWel6);
    set.cert[6] = dataFormOf(FWel7 = new TFWel7);
    set.cert[7] = dataFormOf(FWel8 = new TFWel8);
    set.cert[8] = dataFormOf(FWel9 = new TFWel9);
    return 9;
}

}  // namespace app
