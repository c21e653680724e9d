/*
 * Gives each form a registry of its components with a lower-case name index, and reads and writes
 * a control's text according to its kind. It saves data controls as rows and loads them back, and
 * builds pages from a form table. Every public reader first runs the put-off load through
 * vFunRunPutOffLoad, so the controls hold their loaded values before anything looks at them.
 * Loading goes through loadedValues, which turns rows into one value per control. Numbered memo
 * lines from imported files are joined into a single value there. Page pictures are decoded once
 * into a process-wide cache keyed by path and size.
 */
#include "forms/TableForm.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVariant>
#include <QWheelEvent>

#include <algorithm>
#include <cstring>
#include <map>
#include <set>
#include <vector>

#include "forms/FormBuilder.h"
#include "forms/FormFonts.h"
#include "forms/FormServices.h"
#include "forms/JpegImage.h"
#include "storage/classFunction.h"

namespace forms {

namespace {
// Empty until setPictureDir is called; while it is empty, pictureDir falls back to the program
// folder.
std::string pictureFolder;
}

// The folder is worked out on each call, so a later setPictureDir takes effect at once; setting an
// empty string brings back the default.
std::string pictureDir() {
    if (!pictureFolder.empty()) return pictureFolder;
    return lib().strFunGetProgramDirPath() + "/obrazy";
}

void setPictureDir(const std::string& dir) { pictureFolder = dir; }

// --- TableForm -----------------------------------------------------------------------------

TableForm::TableForm(QWidget* parent) : QDialog(parent) {
    setFont(controlFont());
    // Dialog border with the system menu only.
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint);
}

void TableForm::keyPressEvent(QKeyEvent* e) {
    // A page of typing is never dropped by one key: only "Anuluj" or the
    // window's close button leave the form without its OK.
    if (e->key() == Qt::Key_Escape) {
        // Returning before QDialog::keyPressEvent is what stops the dialog from rejecting itself
        // on Escape; every other key goes on to the dialog as usual.
        e->accept();
        return;
    }
    QDialog::keyPressEvent(e);
}

namespace {

// A blank's page picture as the forms show it, and the colour of its paper.
struct PagePicture {
    QPixmap pixmap;
    QColor paper;
};

// Every page picture is decoded once and shared by all forms that show it
// (the template form shows the certificate forms' pages again).
const PagePicture& pagePicture(const std::string& path, const QSize& size) {
    // The cache is static and never shrinks. std::map nodes do not move, so the references handed
    // out stay valid for the life of the program.
    static std::map<std::pair<std::string, std::pair<int, int>>, PagePicture> cache;
    auto key = std::make_pair(path, std::make_pair(size.width(), size.height()));
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    // The entry is created before decoding, so a picture that fails to load is cached as empty and
    // is not read again on later calls.
    PagePicture& entry = cache[key];
    QImage picture = loadJpeg(path);
    if (picture.isNull()) return entry;
    // The picture is stretched to the page size without keeping its aspect ratio, because the
    // fields are placed in page pixels.
    if (picture.size() != size) picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // The paper colour comes from the middle of the right edge; for an 800x1100 page that is pixel
    // (799, 550). It must be sampled before the image is moved into the pixmap.
    entry.paper = picture.pixelColor(size.width() - 1, size.height() / 2);
    entry.pixmap = QPixmap::fromImage(std::move(picture));
    return entry;
}

}  // namespace

// Duplicate names stay in components_ and names_, but index_.insert replaces the earlier entry, so
// a lookup finds the component registered last under that name, in any letter case.
void TableForm::registerComponent(QWidget* w, const QString& name) {
    w->setObjectName(name);
    components_.push_back(w);
    names_.push_back(name);
    index_.insert(name.toLower(), w);
    if (qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)) {
        // The wheel reaches a memo through its viewport and a combo box through its own edit.
        w->setProperty("wheelControl", true);
        w->installEventFilter(this);
        // Only the children that exist now are filtered; a memo's viewport and an editable combo
        // box's line edit are already there when the control is registered.
        for (QWidget* part : w->findChildren<QWidget*>()) {
            part->setProperty("wheelControl", true);
            part->installEventFilter(this);
        }
    }
}

// Walks up to the nearest enclosing scroll area. One wheel notch up (angle delta +120) lowers the
// scroll bar value by 120. With no scroll area above the control, the turn is dropped.
void TableForm::wheelOverControl(QWidget* control, int wheelDelta) {
    for (QWidget* p = control ? control->parentWidget() : nullptr; p; p = p->parentWidget())
        if (auto* s = qobject_cast<QScrollArea*>(p)) {
            s->verticalScrollBar()->setValue(s->verticalScrollBar()->value() - wheelDelta);
            return;
        }
}

bool TableForm::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::Wheel && watched->property("wheelControl").toBool()) {
        wheelOverControl(qobject_cast<QWidget*>(watched), static_cast<QWheelEvent*>(e)->angleDelta().y());
        // Returning true consumes the wheel event, so the control never sees it and its value
        // cannot change through the wheel.
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

QWidget* TableForm::findComponent(const QString& name) const {
    // Lookups run the put-off load first, so a name is never looked up against controls that are
    // still empty.
    vFunRunPutOffLoad();
    return index_.value(name.toLower(), nullptr);
}

void TableForm::vFunPutOffLoad(std::function<void()> load) { putOffLoad_ = std::move(load); }

void TableForm::vFunRunPutOffLoad() const {
    if (!putOffLoad_) return;
    // Taken out first: the load itself looks the controls up.
    std::function<void()> load = std::move(putOffLoad_);
    putOffLoad_ = nullptr;
    load();
}

void TableForm::showEvent(QShowEvent* e) {
    vFunRunPutOffLoad();
    QDialog::showEvent(e);
}

QHash<QString, QString> TableForm::dataTexts() const {
    vFunRunPutOffLoad();
    QHash<QString, QString> texts;
    // Only names containing "_DATA_" count. Two names that differ only in case share one key and
    // both read the control index_ holds for it.
    for (int i = 0; i < componentCount(); ++i)
        if (names_[i].contains(QLatin1String("_DATA_")))
            texts.insert(names_[i].toLower(), controlText(index_.value(names_[i].toLower())));
    return texts;
}

// A null pointer or any other widget kind gives an empty string; a plain QPlainTextEdit that is
// not a MemoEdit gives one too.
QString TableForm::controlText(const QWidget* w) {
    if (auto* e = qobject_cast<const QLineEdit*>(w)) return e->text();
    if (auto* m = qobject_cast<const MemoEdit*>(w)) return m->value();
    if (auto* c = qobject_cast<const QComboBox*>(w)) return c->currentText();
    if (auto* l = qobject_cast<const QLabel*>(w)) return l->text();
    return QString();
}

namespace {

// A text set by the program replaces the user's typing and its undo history;
// where neither is there and the text is the same, nothing needs doing.
bool sameUntouched(const QLineEdit* e, const QString& text) {
    return !e->isModified() && !e->isUndoAvailable() && !e->isRedoAvailable() && e->text() == text;
}

}  // namespace

void TableForm::setControlText(QWidget* w, const QString& text) {
    if (auto* e = qobject_cast<QLineEdit*>(w)) {
        // The length limit is for typing only: a longer stored text is kept whole.
        QVariant design = e->property("designMaxLength");
        if (!design.isValid()) {
            design = e->maxLength();
            e->setProperty("designMaxLength", design);
        }
        e->setMaxLength(std::max(design.toInt(), int(text.size())));
        if (!sameUntouched(e, text)) e->setText(text);
        // Moving the cursor to the start shows the beginning of a text that is longer than the
        // field.
        e->setCursorPosition(0);
    } else if (auto* m = qobject_cast<MemoEdit*>(w)) {
        m->setValue(text);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable()) {
            // An editable combo box with no line edit always has its text set.
            if (!c->lineEdit() || !sameUntouched(c->lineEdit(), text)) c->setEditText(text);
        } else {
            // A list without typing only takes one of its items; other texts leave the choice.
            int i = c->findText(text);
            if (i >= 0) c->setCurrentIndex(i);
        }
    } else if (auto* l = qobject_cast<QLabel*>(w)) {
        l->setText(text);
    }
}

// An unknown name gives a null component and therefore an empty text.
QString TableForm::text(const QString& name) const { return controlText(findComponent(name)); }

void TableForm::setText(const QString& name, const QString& text) {
    if (QWidget* w = findComponent(name)) setControlText(w, text);
}

QStringList TableForm::memoLines(const QString& name) const {
    if (auto* m = qobject_cast<MemoEdit*>(findComponent(name))) return m->shownLines();
    return {};
}

void TableForm::clearMatching(std::initializer_list<const char*> parts, const QSet<QWidget*>* keep) {
    for (int i = 0; i < componentCount(); ++i) {
        const QString& name = names_[i];
        for (const char* part : parts) {
            if (!name.contains(QLatin1String(part))) continue;
            // Labels and non-editable combo boxes are never emptied, even when their names match
            // one of the parts.
            QWidget* w = findComponent(name);
            if (keep && keep->contains(w)) continue;
            // An editable combo box's text only: a list without typing keeps its choice.
            auto* c = qobject_cast<QComboBox*>(w);
            if (qobject_cast<MemoEdit*>(w) || qobject_cast<QLineEdit*>(w) || (c && c->isEditable()))
                setControlText(w, QString());
        }
    }
}

namespace {
const char* const kDataParts[3] = {"_DATA_EDIT", "_DATA_COMBOBOX", "_DATA_MEMO"};
}

// Both name and value are converted to the program's narrow text. A name containing more than one
// data part gives one row for each part it contains.
void TableForm::collectRows(const std::string& rowId, RecordList<structDataRow>* rows) {
    if (!rows) return;
    vFunRunPutOffLoad();
    classFunction& f = lib();
    for (int i = 0; i < componentCount(); ++i) {
        const QString& name = names_[i];
        for (const char* part : kDataParts) {
            if (!name.contains(QLatin1String(part))) continue;
            QWidget* w = findComponent(name);
            if (!w) continue;
            auto row = std::make_unique<structDataRow>();
            row->id = rowId;
            row->comp_name = f.strFunWideToAnsi(name.toStdWString());
            row->value = f.strFunWideToAnsi(controlText(w).toStdWString());
            rows->push_back(std::move(row));
        }
    }
}

namespace {

// A memo line of an imported older file: the memo's name followed by its line
// number ("Uwagi_DATA_MEMO01"). False for any other name.
bool numberedMemoLine(const std::string& compName, std::string* memo, unsigned long* number) {
    // For "Uwagi_DATA_MEMO01", start stops at the "0" with two digits to its right. "_DATA_MEMO"
    // is found before start, so memo becomes "Uwagi_DATA_MEMO" and number becomes 1. Allowing at
    // most nine digits keeps the number within the range of unsigned long.
    std::size_t end = compName.size();
    std::size_t start = end;
    while (start > 0 && compName[start - 1] >= '0' && compName[start - 1] <= '9') --start;
    if (start == end || end - start > 9 || compName.find("_DATA_MEMO") >= start) return false;
    *memo = compName.substr(0, start);
    *number = std::stoul(compName.substr(start));
    return true;
}

}  // namespace

std::vector<TableForm::LoadedValue> TableForm::loadedValues(const std::string& rowId,
                                                           const RecordList<structDataRow>* rows) const {
    std::vector<LoadedValue> values;
    if (!rows) return values;
    classFunction& f = lib();
    // Imported memos come as one row per line; they fill their memo unless a
    // row of the memo's own name (the form's way of storing it) is there.
    struct Lines {
        QString name;
        std::vector<std::pair<unsigned long, std::string>> lines;
    };
    // Keyed by widget pointer, so the joined memo values follow pointer order and come after all
    // the rows that name a control directly.
    std::map<QWidget*, Lines> numbered;
    std::set<QWidget*> whole;
    for (const auto& row : *rows) {
        if (!row || row->id != rowId) continue;
        for (const char* part : kDataParts) {
            if (row->comp_name.find(part) == std::string::npos) continue;
            QString name = QString::fromStdWString(f.wstrFunAnsiToWide(row->comp_name));
            if (QWidget* w = findComponent(name)) {
                values.push_back({w, name, row->value});
                whole.insert(w);
                continue;
            }
            std::string memo;
            unsigned long number = 0;
            // Numbered lines are considered only for the "_DATA_MEMO" part, and only when the
            // row's exact name matches no control.
            if (std::strcmp(part, "_DATA_MEMO") != 0 || !numberedMemoLine(row->comp_name, &memo, &number)) continue;
            QString memoName = QString::fromStdWString(f.wstrFunAnsiToWide(memo));
            QWidget* w = findComponent(memoName);
            // A line whose name is not a memo is dropped, even when the name finds another kind of
            // control.
            if (!qobject_cast<MemoEdit*>(w)) continue;
            numbered[w].name = memoName;
            numbered[w].lines.emplace_back(number, row->value);
        }
    }
    for (auto& [w, memo] : numbered) {
        if (whole.count(w)) continue;
        // The stable sort keeps rows with equal numbers in file order. Lines numbered 2:"b" and
        // 1:"a" join as "a\r\nb".
        std::stable_sort(memo.lines.begin(), memo.lines.end(),
                         [](const auto& a, const auto& b) { return a.first < b.first; });
        std::string value;
        for (std::size_t i = 0; i < memo.lines.size(); ++i) value += (i ? "\r\n" : "") + memo.lines[i].second;
        values.push_back({w, memo.name, value});
    }
    return values;
}

void TableForm::loadRows(const std::string& rowId, const RecordList<structDataRow>* rows) {
    for (const LoadedValue& v : loadedValues(rowId, rows)) vFunSetLoadedValue(v.control, v.name, v.value);
}

void TableForm::clearAndLoadRows(std::initializer_list<const char*> parts, const std::string& rowId,
                                 const RecordList<structDataRow>* rows) {
    // The values are worked out before clearing, so the controls they fill are known and are left
    // out of clearMatching.
    const std::vector<LoadedValue> values = loadedValues(rowId, rows);
    QSet<QWidget*> filled;
    for (const LoadedValue& v : values) filled.insert(v.control);
    clearMatching(parts, &filled);
    for (const LoadedValue& v : values) vFunSetLoadedValue(v.control, v.name, v.value);
}

void TableForm::vFunSetLoadedValue(QWidget* w, const QString&, const std::string& value) {
    // The stored narrow text is widened before it is set, the reverse of the conversion in
    // collectRows.
    setControlText(w, QString::fromStdWString(lib().wstrFunAnsiToWide(value)));
}

QWidget* TableForm::buildControl(const ControlDef& c, QWidget* parent) {
    // Control names are taken as Latin-1, while captions and item lists are read as UTF-8; a null
    // text counts as empty.
    const QString name = QString::fromLatin1(c.name);
    const QString text = QString::fromUtf8(c.text ? c.text : "");
    QWidget* w = nullptr;
    switch (c.kind) {
    case Kind::Label: {
        auto* l = new QLabel(text, parent);
        l->setFont(labelFont(c.fontSize, c.bold));
        l->setAttribute(Qt::WA_TranslucentBackground);
        Qt::Alignment h = c.align == Align::Center ? Qt::AlignHCenter
                          : c.align == Align::Right ? Qt::AlignRight
                                                    : Qt::AlignLeft;
        l->setAlignment(h | Qt::AlignVCenter);
        // The label is at least as wide as its caption needs, so a table width that is too small
        // does not clip the text.
        l->setGeometry(c.x, c.y, std::max(c.w, l->sizeHint().width()), c.h);
        w = l;
        break;
    }
    case Kind::Edit: {
        auto* e = new QLineEdit(text, parent);
        if (c.maxLength > 0) e->setMaxLength(c.maxLength);
        e->setReadOnly(c.readOnly);
        e->setGeometry(c.x, c.y, c.w, c.h);
        e->setCursorPosition(0);
        w = e;
        break;
    }
    case Kind::ComboBox: {
        auto* cb = new QComboBox(parent);
        cb->setEditable(!c.readOnly);
        if (c.items) cb->addItems(QString::fromUtf8(c.items).split(QLatin1Char('\n')));
        // Starts with no item chosen; only an editable box then shows the table's text.
        cb->setCurrentIndex(-1);
        if (cb->isEditable()) cb->setEditText(text);
        cb->setGeometry(c.x, c.y, c.w, c.h);
        w = cb;
        break;
    }
    case Kind::Memo: {
        auto* m = new MemoEdit(parent);
        m->setValue(text);
        m->setReadOnly(c.readOnly);
        m->setGeometry(c.x, c.y, c.w, c.h);
        // A heading memo carries no data and would repeat the blank's own
        // headings, which stand on the page: it is not shown.
        if (!std::strstr(c.name, "_DATA_")) m->hide();
        w = m;
        break;
    }
    }
    // Registration comes last, after the control is fully built, so the wheel filters reach the
    // child widgets the control has made.
    w->setEnabled(c.enabled);
    registerComponent(w, name);
    return w;
}

QScrollArea* TableForm::buildPage(const FormDef& def, int page, const QString& scrollName, const QString& imageName,
                                  QLabel** imageOut) {
    // Pages are numbered from 1, and the picture size arrays are indexed from 0.
    const int pw = def.pictureWidth[page - 1], ph = def.pictureHeight[page - 1];
    auto* scroll = new QScrollArea;
    registerComponent(scroll, scrollName);
    // With resizing off, the sheet keeps the picture's fixed size, and the scroll area scrolls
    // over it instead of stretching it.
    scroll->setWidgetResizable(false);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* sheet = new QWidget;
    sheet->setFixedSize(pw, ph);
    auto* image = new QLabel(sheet);
    if (!imageName.isEmpty()) registerComponent(image, imageName);
    image->setGeometry(0, 0, pw, ph);
    QColor paperColour = Qt::white;
    if (def.pictureBase) {
        // A picture that cannot be loaded leaves the sheet white and the label empty.
        const PagePicture& picture = pagePicture(pictureDir() + "/" + pictureFile(def, page), QSize(pw, ph));
        if (!picture.pixmap.isNull()) {
            image->setPixmap(picture.pixmap);
            paperColour = picture.paper;
        }
    }
    // Where fields reach past the picture, and where there is no picture at
    // all, the sheet is the paper's colour; the labels build the blank there.
    QPalette paper = sheet->palette();
    paper.setColor(QPalette::Window, paperColour);
    sheet->setPalette(paper);
    sheet->setAutoFillBackground(true);
    // The controls are taken in table order, filtered by page, and registered after the scroll
    // area and the picture.
    for (std::size_t i = 0; i < def.controlCount; ++i)
        if (def.controls[i].page == page) buildControl(def.controls[i], sheet);
    scroll->setWidget(sheet);
    if (imageOut) *imageOut = image;
    return scroll;
}

}  // namespace forms
