#include "forms/TableForm.h"

#include <QComboBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextLayout>
#include <QVariant>
#include <QWheelEvent>

#include <cstring>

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
std::string pictureFolder;
}

std::string pictureDir() {
    if (!pictureFolder.empty()) return pictureFolder;
    return lib().strFunGetProgramDirPath() + "/obrazy";
}

void setPictureDir(const std::string& dir) { pictureFolder = dir; }

// --- MemoEdit ------------------------------------------------------------------------------

namespace {

// Marks a paragraph that goes on the run of the one before it.
constexpr int kJoinedPiece = QTextFormat::UserProperty + 1;

bool joined(const QTextBlock& block) { return block.blockFormat().boolProperty(kJoinedPiece); }

// A blank at which the layout may end a line (a no-break space is none).
bool breaksRun(QChar c) { return c.isSpace() && c.decompositionTag() != QChar::NoBreak; }

// Where the pieces of the text's long runs begin: every kUnbrokenRun
// characters into a run, while the run goes on.
std::vector<int> pieceStarts(const QString& text) {
    std::vector<int> starts;
    int run = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (breaksRun(text[i])) {
            run = 0;
        } else if (run++ == MemoEdit::kUnbrokenRun) {
            starts.push_back(i);
            run = 1;
        }
    }
    return starts;
}

QTextBlockFormat pieceFormat(QTextBlockFormat format, bool piece) {
    if (piece) format.setProperty(kJoinedPiece, true);
    else format.clearProperty(kJoinedPiece);
    return format;
}

}  // namespace

MemoEdit::MemoEdit(QWidget* parent) : QPlainTextEdit(parent) {
    setFont(controlFont());
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // No scroll bars: a bar appearing would change the width the lines wrap at.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(2);
}

QString MemoEdit::joinedText(int from, int to) const {
    const QString all = toPlainText();
    if (to < 0 || to > all.size()) to = all.size();
    from = std::clamp(from, 0, to);
    // A piece's paragraph break sits just before the piece.
    QString text;
    int at = from;
    for (QTextBlock b = document()->findBlock(from + 1); b.isValid() && b.position() <= to; b = b.next()) {
        if (!joined(b) || b.position() - 1 < from) continue;
        text += QStringView(all).mid(at, b.position() - 1 - at);
        at = b.position();
    }
    text += QStringView(all).mid(at, to - at);
    return text;
}

QString MemoEdit::value() const {
    QString t = joinedText();
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

void MemoEdit::setValue(const QString& crlfText) {
    QString t = crlfText;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    // The same text, untouched by the user, is not laid out again.
    QTextDocument* d = document();
    if (!d->isModified() && !d->isUndoAvailable() && !d->isRedoAvailable() && joinedText() == t) return;
    const std::vector<int> starts = pieceStarts(t);
    if (starts.empty()) {
        setPlainText(t);
        return;
    }
    QString shown;
    shown.reserve(t.size() + int(starts.size()));
    int at = 0;
    for (int start : starts) {
        shown += QStringView(t).mid(at, start - at);
        shown += QLatin1Char('\n');
        at = start;
    }
    shown += QStringView(t).mid(at);
    // Many paragraphs are laid out when shown, one each; the marks are no step to undo.
    setPlainText(shown);
    d->setUndoRedoEnabled(false);
    QTextCursor c(d);
    c.beginEditBlock();
    for (std::size_t k = 0; k < starts.size(); ++k) {
        c.setPosition(starts[k] + int(k) + 1);
        c.setBlockFormat(pieceFormat(c.blockFormat(), true));
    }
    c.endEditBlock();
    d->setUndoRedoEnabled(true);
    d->setModified(false);
}

void MemoEdit::insertInPieces(QTextCursor& cursor, const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    const std::vector<int> starts = pieceStarts(t);
    auto next = starts.begin();
    int at = 0;
    for (;;) {
        const int lineEnd = t.indexOf(QLatin1Char('\n'), at);
        const int end = lineEnd < 0 ? int(t.size()) : lineEnd;
        const bool piece = next != starts.end() && *next < end;
        const int stop = piece ? *next : end;
        cursor.insertText(t.mid(at, stop - at));
        if (!piece && lineEnd < 0) break;
        // The text after the cursor goes with the new paragraph and keeps the break that follows it.
        cursor.insertBlock(pieceFormat(cursor.blockFormat(), piece));
        if (piece) ++next;
        at = piece ? stop : stop + 1;
    }
}

void MemoEdit::keyPressEvent(QKeyEvent* e) {
    const int blocks = blockCount();
    QPlainTextEdit::keyPressEvent(e);
    // Enter copies the paragraph's marks to the new one: typed, it is a line break.
    QTextCursor c = textCursor();
    if (blockCount() > blocks && joined(c.block())) {
        c.joinPreviousEditBlock();
        c.setBlockFormat(pieceFormat(c.blockFormat(), false));
        c.endEditBlock();
    }
}

void MemoEdit::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly() || !source || !source->hasText() || pieceStarts(source->text()).empty()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    QTextCursor c = textCursor();
    c.beginEditBlock();
    c.removeSelectedText();
    insertInPieces(c, source->text());
    c.endEditBlock();
    setTextCursor(c);
    ensureCursorVisible();
}

QMimeData* MemoEdit::createMimeDataFromSelection() const {
    const QTextCursor c = textCursor();
    const int from = c.selectionStart(), to = c.selectionEnd();
    if (joinedText(from, to).size() == to - from) return QPlainTextEdit::createMimeDataFromSelection();
    auto* data = new QMimeData;
    data->setText(joinedText(from, to));
    return data;
}

qreal MemoEdit::layoutWidth() const {
    // The viewport is the widget less its frame; the document keeps its margin
    // on both sides. Computed from the geometry, so it holds before any show.
    int frame = frameWidth();
    return qreal(width() - 2 * frame) - 2 * document()->documentMargin();
}

QStringList MemoEdit::shownLines(int limit) const {
    QStringList lines;
    // The pieces of a long run are paragraphs here, as the memo shows them.
    const QString text = toPlainText();
    if (text.isEmpty()) return lines;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const qreal width = layoutWidth();
    auto full = [&] { return limit >= 0 && lines.size() >= limit; };
    for (int at = 0; at <= text.size() && !full();) {
        int end = text.indexOf(QLatin1Char('\n'), at);
        if (end < 0) end = int(text.size());
        const QString block = text.mid(at, end - at);
        at = end + 1;
        if (block.isEmpty()) {
            lines << QString();
            continue;
        }
        QTextLayout layout(block, font());
        layout.setTextOption(option);
        layout.beginLayout();
        QStringList parts;
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(width);
            parts << block.mid(line.textStart(), line.textLength());
            if (limit >= 0 && lines.size() + parts.size() > limit) break;
        }
        layout.endLayout();
        // The blank at which a line wraps stays with the line it ends; as shown it is gone.
        for (int i = 0; i + 1 < parts.size(); ++i)
            while (parts[i].endsWith(QLatin1Char(' '))) parts[i].chop(1);
        lines << parts;
    }
    if (full()) lines.erase(lines.begin() + limit, lines.end());
    return lines;
}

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
    static std::map<std::pair<std::string, std::pair<int, int>>, PagePicture> cache;
    auto key = std::make_pair(path, std::make_pair(size.width(), size.height()));
    auto found = cache.find(key);
    if (found != cache.end()) return found->second;
    PagePicture& entry = cache[key];
    QImage picture = loadJpeg(path);
    if (picture.isNull()) return entry;
    if (picture.size() != size) picture = picture.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    entry.paper = picture.pixelColor(size.width() - 1, size.height() / 2);
    entry.pixmap = QPixmap::fromImage(std::move(picture));
    return entry;
}

}  // namespace

void TableForm::registerComponent(QWidget* w, const QString& name) {
    w->setObjectName(name);
    components_.push_back(w);
    names_.push_back(name);
    index_.insert(name.toLower(), w);
    if (qobject_cast<QComboBox*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QPlainTextEdit*>(w)) {
        // The wheel reaches a memo through its viewport and a combo box through its own edit.
        w->setProperty("wheelControl", true);
        w->installEventFilter(this);
        for (QWidget* part : w->findChildren<QWidget*>()) {
            part->setProperty("wheelControl", true);
            part->installEventFilter(this);
        }
    }
}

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
        return true;
    }
    return QDialog::eventFilter(watched, e);
}

QWidget* TableForm::findComponent(const QString& name) const {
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
    for (int i = 0; i < componentCount(); ++i)
        if (names_[i].contains(QLatin1String("_DATA_")))
            texts.insert(names_[i].toLower(), controlText(index_.value(names_[i].toLower())));
    return texts;
}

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
        e->setCursorPosition(0);
    } else if (auto* m = qobject_cast<MemoEdit*>(w)) {
        m->setValue(text);
    } else if (auto* c = qobject_cast<QComboBox*>(w)) {
        if (c->isEditable()) {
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
            if (std::strcmp(part, "_DATA_MEMO") != 0 || !numberedMemoLine(row->comp_name, &memo, &number)) continue;
            QString memoName = QString::fromStdWString(f.wstrFunAnsiToWide(memo));
            QWidget* w = findComponent(memoName);
            if (!qobject_cast<MemoEdit*>(w)) continue;
            numbered[w].name = memoName;
            numbered[w].lines.emplace_back(number, row->value);
        }
    }
    for (auto& [w, memo] : numbered) {
        if (whole.count(w)) continue;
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
    const std::vector<LoadedValue> values = loadedValues(rowId, rows);
    QSet<QWidget*> filled;
    for (const LoadedValue& v : values) filled.insert(v.control);
    clearMatching(parts, &filled);
    for (const LoadedValue& v : values) vFunSetLoadedValue(v.control, v.name, v.value);
}

void TableForm::vFunSetLoadedValue(QWidget* w, const QString&, const std::string& value) {
    setControlText(w, QString::fromStdWString(lib().wstrFunAnsiToWide(value)));
}

QWidget* TableForm::buildControl(const ControlDef& c, QWidget* parent) {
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
    w->setEnabled(c.enabled);
    registerComponent(w, name);
    return w;
}

QScrollArea* TableForm::buildPage(const FormDef& def, int page, const QString& scrollName, const QString& imageName,
                                  QLabel** imageOut) {
    const int pw = def.pictureWidth[page - 1], ph = def.pictureHeight[page - 1];
    auto* scroll = new QScrollArea;
    registerComponent(scroll, scrollName);
    scroll->setWidgetResizable(false);
    scroll->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    auto* sheet = new QWidget;
    sheet->setFixedSize(pw, ph);
    auto* image = new QLabel(sheet);
    if (!imageName.isEmpty()) registerComponent(image, imageName);
    image->setGeometry(0, 0, pw, ph);
    QColor paperColour = Qt::white;
    if (def.pictureBase) {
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
    for (std::size_t i = 0; i < def.controlCount; ++i)
        if (def.controls[i].page == page) buildControl(def.controls[i], sheet);
    scroll->setWidget(sheet);
    if (imageOut) *imageOut = image;
    return scroll;
}

}  // namespace forms
