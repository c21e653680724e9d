// The school-data template form "Szablon danych": the organiser's data typed
// once and copied into certificates by the template buttons. Stored as the
// table "school_data" of the templates file, one row per edit and data memo.
#pragma once

#include "forms/TableForm.h"

class QPushButton;
class QTabWidget;

class TFDaneSzkoly : public forms::TableForm {
    Q_OBJECT
public:
    explicit TFDaneSzkoly(QWidget* parent = nullptr);

    // Empties every edit and data memo.
    void vFunClearForm();
    // Puts the stored template into the controls by name; error box on failure.
    void vFunLoadTemplate();
    // The same; the number of stored rows (0: no template saved yet), -1
    // after the error box.
    int iFunLoadTemplate();
    // Writes the edits and data memos as the template; closes on success.
    void vFunSaveTemplate();

    void FormShow();  // clear, load, the template counts as made
    void OKButtonClick();
    void AnulujButtonClick();

    QWidget* Panel1 = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* AnulujButton = nullptr;
    QTabWidget* PageControl1 = nullptr;

protected:
    void showEvent(QShowEvent* e) override;
};

extern TFDaneSzkoly* FDaneSzkoly;
