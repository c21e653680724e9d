// The family of certificate editor forms (TFWel1 .. TFWel9). Each member is
// built from its form table: the buttons strip, one tab per page of the blank
// with the page picture in a scroll box and every control over it, in
// declared order. The members add their learner copies, fix-ups and template
// copy list.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "forms/TableForm.h"

class QPushButton;
class QTabWidget;
class QScrollArea;
class QLabel;

namespace forms {

// One copy of the template button: the template form's control -> this form's control.
struct TemplateCopy {
    const char* from;
    const char* to;
};

// One learner copy of the loader: to := first (the text unchanged), or
// first + sep + second made in the program's code page when sep is given.
struct LearnerCopy {
    const char* to;
    const char* first;
    const char* sep;
    const char* second;
};

// Name, birth date, birth place and PESEL, as forms 3 to 7 copy them.
extern const std::vector<LearnerCopy> kLearnerCopiesWithPesel;

class TFWelBase : public TableForm {
    Q_OBJECT
public:
    // templateButton: the form has the button "Załaduj szablon danych szkoły".
    TFWelBase(const FormDef& def, bool templateButton, QWidget* parent = nullptr);

    const FormDef& formDef() const { return def_; }
    const std::string& rowId() const { return rowId_; }

    // Empties every edit, combo box and memo of both pages (labels untouched).
    void vFunClearForm();
    // Appends one row per data control, in component order, with the form's
    // row id; the list is not emptied first. Always true.
    bool bFunFormToList(RecordList<structDataRow>* rows);
    // Clear, rows of this form's id by control name (later rows win), the
    // learner copies, the fix-ups.
    void vFunListToForm(RecordList<structDataRow>* rows);
    // The same load, put off until the form is looked at (see vFunPutOffLoad).
    // `learner` holds the learner form's texts (dataTexts()) as they stood when
    // the rows were handed over: the learner copies take those, whenever the
    // load runs.
    void vFunListToFormLater(std::shared_ptr<const RecordList<structDataRow>> rows,
                             QHash<QString, QString> learner);

    // Event handlers, callable directly.
    void FormShow();                      // height := free screen height - 50, frame included; width fits the pages
    void FormMouseWheel(int wheelDelta);  // every page moves by -delta
    void OKButtonClick();                 // saves the learner; closes on success
    void CancelButtonClick();             // closes; nothing is reverted
    void WczytajSzablonDanychSzkolyButtonClick();

    // The copy list of the template button (empty: the form has none).
    virtual const std::vector<TemplateCopy>& templateCopies() const;
    // The learner copies of step 3 of loading, in order (empty: none).
    virtual const std::vector<LearnerCopy>& learnerCopies() const;

    QWidget* Panel1 = nullptr;
    QPushButton* OKButton = nullptr;
    QPushButton* CancelButton = nullptr;
    QPushButton* WczytajSzablonDanychSzkolyButton = nullptr;
    QTabWidget* PageControl1 = nullptr;
    QWidget* TabSheet1 = nullptr;
    QScrollArea* ScrollBox1 = nullptr;
    QLabel* ImageSide1 = nullptr;
    QWidget* TabSheet2 = nullptr;  // two-page forms only
    QScrollArea* ScrollBox2 = nullptr;
    QLabel* Image1 = nullptr;

protected:
    // Step 3 of loading: the learner's data from the learner form, by the
    // member's learnerCopies(); members with more to copy extend it.
    virtual void vFunCopyLearnerData();
    // Step 4 of loading.
    virtual void vFunFixUps() {}

    // Text of a control of the learner form (FDaneUcznia), or of its texts
    // kept with a put-off load while that load runs; empty without either.
    QString learnerText(const char* name) const;
    // a + sep + b made in the program's code page and widened back (the
    // separator is there also when a part is empty).
    static QString joinAnsi(const QString& a, const char* sep, const QString& b);
    // The text of a control of this form, by name.
    void set(const char* name, const QString& text) { setText(QString::fromLatin1(name), text); }
    QString get(const char* name) const { return text(QString::fromLatin1(name)); }

    void showEvent(QShowEvent* e) override;
    void hideEvent(QHideEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    bool eventFilter(QObject* watched, QEvent* e) override;
    // Over a field the wheel moves every page, as over the page itself.
    void wheelOverControl(QWidget*, int wheelDelta) override { FormMouseWheel(wheelDelta); }

private:
    void listToForm(const RecordList<structDataRow>* rows);
    // The whole window, the window manager's frame included, w wide inside and as tall as the
    // screen's free area less 50 pixels and lying within it.
    void fitToScreen(int w);

    const FormDef& def_;
    std::string rowId_;
    const QHash<QString, QString>* learnerTexts_ = nullptr;
    // Shown, and not yet fitted with the frame the window manager gave it.
    bool frameUnfitted_ = false;
};

}  // namespace forms
