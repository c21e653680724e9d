// What every form with data controls shares: an ordered registry of its
// components (the order of collection and of files), a case-insensitive name
// index, text access by kind, memos that report the lines they show, and the
// building of a page (picture plus controls) from a form table.
#pragma once

#include <QDialog>
#include <QHash>
#include <QPlainTextEdit>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVector>

#include <functional>
#include <string>
#include <vector>

#include "document/DocumentTypes.h"
#include "forms/FormFonts.h"
#include "forms/FormTable.h"
#include "forms/MemoEdit.h"
#include "storage/RecordList.h"

class QLabel;
class QScrollArea;

namespace forms {

// Folder of the page pictures (program folder + "/obrazy" unless set).
std::string pictureDir();
void setPictureDir(const std::string& dir);

class TableForm : public QDialog {
    Q_OBJECT
public:
    explicit TableForm(QWidget* parent = nullptr);

    // --- registry, in declared order ---
    int componentCount() const { return static_cast<int>(components_.size()); }
    QWidget* component(int index) const {
        vFunRunPutOffLoad();
        return components_.value(index);
    }
    QString componentName(int index) const { return names_.value(index); }
    // Case-insensitive lookup; null when the form has no such component.
    QWidget* findComponent(const QString& name) const;
    // The name in the program's narrow text (control names are ASCII).
    QWidget* findComponent(const std::string& name) const { return findComponent(QString::fromLatin1(name.c_str())); }

    // --- texts: a label's caption, an edit's or combo box's text, a memo's value ---
    static QString controlText(const QWidget* w);
    static void setControlText(QWidget* w, const QString& text);
    QString text(const QString& name) const;
    void setText(const QString& name, const QString& text);
    // The lines a memo shows (empty for other controls and unknown names).
    QStringList memoLines(const QString& name) const;
    // Every data control's text ("_DATA_" in its name) by its lower-case name.
    QHash<QString, QString> dataTexts() const;

protected:
    // --- a load put off until the form is looked at ---
    // The form keeps `load` and runs it before anything reads or changes one of
    // its controls through the form (lookups, texts, collecting, showing), so it
    // always holds what it would hold had the load run at once. A later put-off
    // load replaces it; a clear drops it. The controls are reached only through
    // the form's own functions, each of which runs the load first.
    void vFunPutOffLoad(std::function<void()> load);

    // Escape does nothing: it does not close the form.
    void keyPressEvent(QKeyEvent* e) override;
    // Registers the component; an edit, combo box or memo also has its wheel
    // turns routed to wheelOverControl.
    void registerComponent(QWidget* w, const QString& name);
    // A wheel turn over a data control never changes its value: the page that
    // holds the control scrolls instead (nothing, on a form without pages).
    virtual void wheelOverControl(QWidget* control, int wheelDelta);
    bool eventFilter(QObject* watched, QEvent* e) override;

    // Runs a put-off load now, if there is one.
    void vFunRunPutOffLoad() const;
    void vFunDropPutOffLoad() { putOffLoad_ = nullptr; }

    // Empties the controls whose names contain one of the texts: edits and combo
    // boxes get an empty text, memos lose all lines. Each text is tested on its
    // own. Controls in `keep` are left as they are.
    void clearMatching(std::initializer_list<const char*> parts, const QSet<QWidget*>* keep = nullptr);
    // One row per data control, in component order: the name is tested for
    // "_DATA_EDIT", "_DATA_COMBOBOX" and "_DATA_MEMO" independently.
    void collectRows(const std::string& rowId, RecordList<structDataRow>* rows);
    // Sets the controls named by the rows of this id (byte for byte); rows of
    // other ids, without a data part or naming no control are skipped; later rows win.
    void loadRows(const std::string& rowId, const RecordList<structDataRow>* rows);
    // clearMatching(parts) and then loadRows, without emptying first the
    // controls that the rows fill: each control's text is set once.
    void clearAndLoadRows(std::initializer_list<const char*> parts, const std::string& rowId,
                          const RecordList<structDataRow>* rows);
    // How loadRows puts a value into a control; the learner form overrides it.
    virtual void vFunSetLoadedValue(QWidget* w, const QString& name, const std::string& value);

    // Builds one page of a table into a scroll area: the picture (or a white
    // sheet) at the top, every control of that page over it, registered in
    // table order. The scroll area and the picture (unless imageName is empty)
    // are registered first.
    QScrollArea* buildPage(const FormDef& def, int page, const QString& scrollName, const QString& imageName,
                           QLabel** image = nullptr);
    // A control made from one table row, registered.
    QWidget* buildControl(const ControlDef& c, QWidget* parent);

    void showEvent(QShowEvent* e) override;

private:
    // Private, so that no reader skips the put-off load.
    QVector<QWidget*> components_;
    QStringList names_;
    QHash<QString, QWidget*> index_;

    // One value the rows give a control, in the order the rows give them.
    struct LoadedValue {
        QWidget* control;
        QString name;
        std::string value;
    };
    std::vector<LoadedValue> loadedValues(const std::string& rowId, const RecordList<structDataRow>* rows) const;

    mutable std::function<void()> putOffLoad_;
};

}  // namespace forms
