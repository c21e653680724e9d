// One learner between the ten data-entry forms and the working file, the
// tree's selection, and the learner and certificate commands.
#include <QAction>
#include <QDialog>
#include <QTreeWidget>

#include <algorithm>
#include <optional>

#include "app/DataForms.h"
#include "app/GlownaUnit.h"
#include "maintenance/WaitUnit.h"
#include "platform/core/Busy.h"
#include "platform/core/Dialogs.h"
#include "platform/core/Progress.h"
#include "render/Drukowanie.h"
#include "render/Renderer.h"
#include "platform/qt/ProgressWindow.h"
#include "storage/FileSys.h"
#include "storage/TextCodec.h"

namespace {

std::wstring W(const char* utf8) { return textcodec::utf8ToWide(utf8); }

// The learner's table: "PESEL" and the PESEL number the learner form holds now.
std::string learnerTable(const RecordList<structDataRow>& rows) {
    for (const auto& r : rows)
        if (r->id == "DANE UCZNIA" && r->comp_name == "NumerPesel_DATA_EDIT") return "PESEL" + r->value;
    return "PESEL";
}

void warnNoLearner() { platform::showWarning(W("Nie wybrano ucznia z listy"), W("Brak wyboru")); }

// A learner that could not be loaded: the forms and the preview keep nothing
// of the learner loaded before, so nothing of it is printed or saved under
// the new selection.
void forgetLearner(TFGlowna* main) {
    app::dataForms().dropLearner();
    render::vFunShowPlainSheet(main);
}

bool listed(const StudentsList& list, const std::string& table) {
    return std::any_of(list.begin(), list.end(), [&](const app::LearnerEntry& e) { return e.table == table; });
}

// The learner a form edits, for as long as the form is shown.
struct EditedLearnerScope {
    TFGlowna::EditedLearner& slot;
    EditedLearnerScope(TFGlowna::EditedLearner& s, const std::string& table, bool keepName) : slot(s) {
        slot = {true, keepName, table};
    }
    ~EditedLearnerScope() { slot = {}; }
};

}  // namespace

bool bFunSaveStudentData(TFGlowna* main) {
    classFunction& f = main->objFunction;
    // Nothing else may touch the working file until the rows are written.
    std::optional<platform::StoreBusyGuard> busy;
    busy.emplace();
    // The busy window comes up only when the save lasts long enough to need it.
    std::optional<platform::ProgressWindowScope> waiting;
    waiting.emplace(FWait);
    std::string path = f.strFunGetTmpFilePath();
    main->listCertData.clear();
    if (!app::dataForms().collectLearner(&main->listCertData)) {
        waiting.reset();
        busy.reset();
        warnNoLearner();
        return false;
    }
    if (platform::Progress* bar = platform::waitProgress()) bar->setRange(0, int(main->listCertData.size()));

    std::string table = learnerTable(main->listCertData);
    const std::string* previous = nullptr;
    if (main->editedLearner.active) {
        // A certificate edit keeps the learner's table as it is named; a
        // learner-form edit names it after the number now typed and drops the
        // old one in the same transaction.
        if (main->editedLearner.keepName) table = main->editedLearner.table;
        else previous = &main->editedLearner.table;
    }
    const bool listCurrent = bFunStudentsListCurrent(main);
    // Drop and write in one transaction: a failed write keeps the learner's old rows.
    bool ok = !path.empty() && app::documentStore().replaceCertData(f, path, table, &main->listCertData, previous);
    waiting.reset();
    busy.reset();
    if (!ok) {
        std::ostringstream msg;
        msg << textcodec::ansi("Błąd zapisu danych.\n\n") << f.ossError.str();
        platform::showError(f.wstrFunStreamToWide(msg));
        return false;
    }
    ++main->iSaveCount;
    // The working file now differs from the document: that, and only that, is unsaved.
    main->bModified = true;
    vFunStudentSaved(main, table, previous, main->listCertData, listCurrent);
    return true;
}

bool bFunLoadStudentData(TFGlowna* main, std::string table) {
    classFunction& f = main->objFunction;
    std::string path = f.strFunGetTmpFilePath();
    main->listCertData.clear();
    if (path.empty() || !app::documentStore().loadCertData(f, path, table, &main->listCertData)) {
        std::ostringstream msg;
        msg << textcodec::ansi("Błąd podczas próby wczytania danych.\n\n") << f.ossError.str();
        forgetLearner(main);
        platform::showError(f.wstrFunStreamToWide(msg));
        return false;
    }
    app::dataForms().loadLearner(&main->listCertData);
    return true;
}

void TFGlowna::TreeViewClick() {
    std::string table;
    if (!bFunSelectedLearner(nullptr) || !bFunLoadSelectedLearner(table)) return;
    int cert = iSelectedCert();
    if (cert >= 0) vFunDrawCertificate(this, app::dataForms().learnerCertificate(cert), false, cert, iCertPageCount[cert]);
    vFunUpdatePopupMenu(this);
}

bool TFGlowna::bFunLoadSelectedLearner(std::string& table) {
    // The node's own table (which may be empty); a node whose learner the
    // list no longer holds loads nothing.
    if (!bFunSelectedLearner(&table)) {
        warnNoLearner();
        return false;
    }
    if (!listed(listStudents, table)) {
        forgetLearner(this);
        warnNoLearner();
        return false;
    }
    listCertData.clear();
    return bFunLoadStudentData(this, table);
}

void TFGlowna::DrukujToolButtonClick() {
    if (iSelectedCert() < 0) {
        platform::showWarning(W("Zaznacz świadectwo które chciesz wydrukować"), W("Brak wyboru"));
        return;
    }
    int cert = iSelectedCert();
    // Never another learner's certificate under this selection.
    QDialog* form = app::dataForms().learnerCertificate(cert);
    if (!form) {
        warnNoLearner();
        return;
    }
    // A drawing that failed has shown its message: blank pictures are never printed.
    TFDrukuj* print = formOnUse(FDrukuj);
    if (print && vFunDrawCertificate(this, form, true, cert, iCertPageCount[cert])) print->exec();
    bPrintMode = false;
}

void TFGlowna::vFunAfterLearnerForm(int savesBefore, const std::string& table, int cert) {
    // A form closed without a save: what was typed must not reach a later save.
    if (iSaveCount == savesBefore && bFunSelectNode(table, cert)) TreeViewClick();
}

void TFGlowna::DodajUczniaToolButtonClick() {
    app::FormSet& forms = app::dataForms();
    if (forms.setLearnerMode) forms.setLearnerMode(false, std::string());
    forms.clearForNewLearner();
    int before = iSaveCount;
    if (forms.learner.showModal) forms.learner.showModal();
    // A save has put the learner into the list and the tree already.
    if (iSaveCount == before || !bFunStudentsListCurrent(this)) bFunRefreshStudentsList(this);
}

void TFGlowna::UsunUczniaToolButtonClick() {
    std::string path = objFunction.strFunGetTmpFilePath();
    std::string learner = strFunGetSelectedNodeText(this, true);
    std::string table;
    if (!bFunSelectedLearner(&table)) {
        warnNoLearner();
        return;
    }
    std::ostringstream q;
    q << textcodec::ansi("Czy na pewno chcesz skasować dane ucznia: \n") << learner;
    if (platform::dialogs().message(objFunction.wstrFunStreamToWide(q), W("Usuń"), platform::Icon::Warning,
                                    platform::Buttons::YesNo) != platform::Answer::Yes) {
        bFunRefreshStudentsList(this);
        return;
    }
    const bool wasListed = listed(listStudents, table);
    bool dropped = app::documentStore().deleteTable(objFunction, path, table);
    // Only a learner that was there and is gone is a change.
    if (dropped && wasListed) bModified = true;
    bFunRefreshStudentsList(this);
    // A delete that removed nothing says so.
    if (!dropped || listed(listStudents, table)) {
        std::ostringstream msg;
        msg << textcodec::ansi("Dane ucznia nie zostały usunięte: \n") << learner;
        if (!dropped) msg << "\n\n" << objFunction.ossError.str();
        platform::showError(objFunction.wstrFunStreamToWide(msg));
    }
}

void TFGlowna::EdytujDaneUczniaToolButtonClick() {
    // The form shows the selected learner as stored, also when the load of
    // the selection failed before and the forms still hold another learner.
    std::string table;
    if (!bFunLoadSelectedLearner(table)) return;
    int cert = iSelectedCert();
    app::FormSet& forms = app::dataForms();
    if (forms.setLearnerMode) forms.setLearnerMode(true, table);
    int before = iSaveCount;
    {
        EditedLearnerScope editing(editedLearner, table, false);
        if (forms.learner.showModal) forms.learner.showModal();
    }
    vFunAfterLearnerForm(before, table, cert);
}

void TFGlowna::EdytujSwiadectwoToolButtonClick() {
    int value = 0;
    if (!objFunction.bFunSqlGetSettingsValue("create_school_data_template", &value)) {
        platform::showError(W("Błąd uzyskania zmiennej z pliku ustawień"));
        return;
    }
    app::FormSet& forms = app::dataForms();
    if (value != 0 &&
        platform::dialogs().message(W("Szablon danych szkoły nie został jeszcze utworzony.\nCzy chcesz utworzyć "
                                      "szablon teraz ?"),
                                    W("Szablon"), platform::Icon::Question,
                                    platform::Buttons::YesNo) == platform::Answer::Yes &&
        forms.showSchool)
        forms.showSchool();
    strSelectedStudent = strSelectedTable();
    int cert = iSelectedCert();
    strSelectedCert = cert >= 0 ? strCertNodeNames[cert] : "";
    if (cert < 0) {
        platform::showWarning(W("Nie wybrano świadectwa z listy"), W("Brak wyboru"));
        return;
    }
    if (!bFunLoadSelectedLearner(strSelectedStudent)) return;
    {
        EditedLearnerScope editing(editedLearner, strSelectedStudent, true);
        if (forms.cert[cert].showModal) forms.cert[cert].showModal();
    }
    // The same node again, and the learner as stored (cancelled typing is gone).
    if (bFunSelectNode(strSelectedStudent, cert)) TreeViewClick();
}
