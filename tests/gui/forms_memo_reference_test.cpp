// The memo against a plain editor: both get the same events (keys, clicks,
// double and triple clicks, drags that select, context-menu commands, pastes
// and drops of outside text, input-method commits, undo and redo), and after
// every step they must hold the same value, the same selection, the same
// clipboard and the same undo and redo; the memo's shown lines must be lines
// of its value. At the end both are undone and redone step by step.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTest>
#include <QTextBlock>
#include <QTextDocumentFragment>

#include <functional>
#include <random>

#include "forms/MemoEdit.h"
#include "forms_support.h"

using forms::MemoEdit;
using formstest::U;

namespace {

const QChar kMark(MemoEdit::kPieceMark);

QString lf(QString t) {
    t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    t.replace(QChar::LineSeparator, QLatin1Char('\n'));
    return t;
}

// The plain editor. Its copy gives the characters as they stand: Qt's own
// turns a no-break space into a space, which no user would want either. And
// a drop inserts through a copy of the cursor: Qt's own insert asks for the
// cursor's place on the screen inside the drop's edit, before the layout is
// current, and a long text dropped there crashes it.
class Plain : public QPlainTextEdit {
public:
    using QPlainTextEdit::QPlainTextEdit;

protected:
    QMimeData* createMimeDataFromSelection() const override {
        auto* data = new QMimeData;
        data->setText(lf(textCursor().selectedText()));
        return data;
    }
    void insertFromMimeData(const QMimeData* source) override {
        QTextCursor c = textCursor();
        c.insertFragment(QTextDocumentFragment::fromPlainText(source->text()));
        if (!dropping_) setTextCursor(c);
    }
    void dropEvent(QDropEvent* e) override {
        dropping_ = true;
        QPlainTextEdit::dropEvent(e);
        dropping_ = false;
        QTextCursor c = textCursor();
        c.setVerticalMovementX(-1);
        setTextCursor(c);
    }

private:
    bool dropping_ = false;
};

bool breaksRun(QChar c) { return c.isSpace() && c.decompositionTag() != QChar::NoBreak; }

// Each shown line is a piece of the value, in order, and a line ends at a
// line break of the value or where the line wraps (the blanks it wraps at
// dropped): no empty line the value lacks, no text it does not hold.
bool linesAreOfTheValue(const QStringList& lines, const QString& value, QString* why) {
    int at = 0;
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0) {
            if (at < value.size() && value[at] == QLatin1Char('\n')) {
                ++at;
            } else {
                if (lines[i - 1].isEmpty()) {
                    *why = QStringLiteral("line %1 follows an empty line the value has no break after").arg(i);
                    return false;
                }
                while (at < value.size() && value[at] == QLatin1Char(' ') && !value.mid(at).startsWith(lines[i])) ++at;
            }
        }
        if (value.mid(at, lines[i].size()) != lines[i]) {
            *why = QStringLiteral("line %1 \"%2\" is not in the value at %3").arg(i).arg(lines[i].left(40)).arg(at);
            return false;
        }
        at += int(lines[i].size());
    }
    // Blanks at the very end hang past the last line.
    while (at < value.size() && value[at] == QLatin1Char(' ')) ++at;
    if (at != value.size() && !(lines.isEmpty() && value.isEmpty())) {
        *why = QStringLiteral("the lines end at %1 of %2").arg(at).arg(value.size());
        return false;
    }
    return true;
}

class AgainstAPlainEditor : public ::testing::Test {
public:  // the cases below reach the fixture through a pointer
    std::unique_ptr<MemoEdit> memo;
    std::unique_ptr<Plain> plain;
    std::mt19937 random;
    bool pieces = false;  // the memo held a piece at the step's start
    // Memos with long runs: outside text may hold them too. A key next to a
    // piece's break is a step of its own for undo in the memo, where a plain
    // editor may join it to the keys before: undo is then tried after each
    // step instead (see probe), not as a step among the others.
    bool longRuns = false;
    // The memo's piece length: short, so that long runs are quick to lay out
    // in both editors; the memo's rules do not depend on it.
    int piece = 256;
    QString failure;

    void SetUp() override { make(); }
    void make() {
        memo = std::make_unique<MemoEdit>(nullptr, piece);
        plain = std::make_unique<Plain>();
        plain->setFont(memo->font());
        plain->setLineWrapMode(QPlainTextEdit::WidgetWidth);
        plain->setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        plain->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        plain->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        plain->document()->setDocumentMargin(2);
        for (QPlainTextEdit* e : editors()) {
            e->resize(320, 140);
            e->show();
        }
    }

    std::vector<QPlainTextEdit*> editors() { return {memo.get(), plain.get()}; }
    bool isMemo(QPlainTextEdit* e) const { return e == memo.get(); }
    int pick(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(random); }

    QString plainValue() const {
        QTextCursor all(plain->document());
        all.select(QTextCursor::Document);
        return lf(all.selectedText());
    }
    QString memoValue() const { return QString(memo->value()).replace(QStringLiteral("\r\n"), QStringLiteral("\n")); }
    // A place in the value as a document position of the editor, and back.
    int at(QPlainTextEdit* e, int value) const { return isMemo(e) ? memo->documentPosition(value) : value; }
    int valueOf(QPlainTextEdit* e, int position) const { return isMemo(e) ? memo->valuePosition(position) : position; }
    std::pair<int, int> selection(QPlainTextEdit* e) const {
        return {valueOf(e, e->textCursor().anchor()), valueOf(e, e->textCursor().position())};
    }
    void select(QPlainTextEdit* e, int anchor, int position) {
        QTextCursor c(e->document());
        c.setPosition(at(e, anchor));
        c.setPosition(at(e, position), QTextCursor::KeepAnchor);
        e->setTextCursor(c);
    }
    void selectBoth(int anchor, int position) {
        for (QPlainTextEdit* e : editors()) select(e, anchor, position);
    }
    bool memoHasPieces() const {
        for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next())
            if (b.text().startsWith(kMark)) return true;
        return false;
    }

    // Letters of uneven widths, Polish ones and no-break spaces, blanks now
    // and then, and (for outside text) lines of every ending.
    QString someText(int length, int blankEvery, bool lineEnds) {
        static const QString letters = U("abcdefghijklmnoprstuwyząćęłńóśźżWMil\u00a0");
        QString s;
        for (int i = 0; i < length; ++i) {
            const int r = pick(blankEvery);
            if (r == 0) s += QLatin1Char(' ');
            else if (r == 1 && lineEnds) s += pick(3) == 0 ? QStringLiteral("\r\n") : pick(2) ? "\n" : "\r";
            else s += letters[pick(int(letters.size()))];
        }
        return s;
    }
    // A place in the value, often at or next to a break between pieces.
    int somePlace() {
        std::vector<int> breaks;
        for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next())
            if (b.position() > 0 && b.text().startsWith(kMark)) breaks.push_back(memo->valuePosition(b.position() + 1));
        const int size = int(plainValue().size());
        if (!breaks.empty() && pick(2) == 0) return std::clamp(breaks[pick(int(breaks.size()))] + pick(5) - 2, 0, size);
        return pick(size + 1);
    }

    void keyBoth(int k, Qt::KeyboardModifiers m = Qt::NoModifier) {
        for (QPlainTextEdit* e : editors()) QTest::keyClick(e, Qt::Key(k), m);
    }
    void typeBoth(const QString& text) {
        for (QPlainTextEdit* e : editors())
            for (QChar c : text) {
                QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(e, &press);
                QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
                QApplication::sendEvent(e, &release);
            }
    }
    // The editor's context menu, opened as a right click opens it, and one of its commands.
    void menu(QPlainTextEdit* e, const char* action) {
        const QPoint point = e->viewport()->rect().center();
        QContextMenuEvent open(QContextMenuEvent::Mouse, point, e->viewport()->mapToGlobal(point));
        QApplication::sendEvent(e->viewport(), &open);
        QMenu* shown = nullptr;
        for (QMenu* m : e->findChildren<QMenu*>())
            if (m->isVisible()) shown = m;
        ASSERT_NE(shown, nullptr);
        QAction* a = shown->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
        shown->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // Where the place `value` is shown in the editor, brought into view.
    QPoint pointOf(QPlainTextEdit* e, int value) {
        QTextCursor c(e->document());
        c.setPosition(at(e, value));
        e->setTextCursor(c);
        e->ensureCursorVisible();
        return e->cursorRect().center();
    }
    void drop(QPlainTextEdit* e, const QPoint& point, const QString& text) {
        QMimeData data;
        data.setText(text);
        QDragEnterEvent enter(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e->viewport(), &enter);
        QDragMoveEvent move(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e->viewport(), &move);
        QDropEvent dropped(point, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(e->viewport(), &dropped);
    }

    struct Step {
        QString name;
        std::function<void()> run;
        // Where a piece may make the memo's lines, words or paragraphs
        // differ from the plain editor's (a click on a line, a word, a move
        // by lines): the plain editor is given the memo's selection after it.
        bool followsTheMemo = false;
        bool clipboard = false;  // compared after each editor's command
    };

    // The clipboard each editor left after a step that may set it.
    QString memoClipboard, plainClipboard;
    void onBoth(const std::function<void(QPlainTextEdit*)>& f, bool clipboard) {
        const QString before = QStringLiteral("(was on the clipboard)");
        for (QPlainTextEdit* e : editors()) {
            if (clipboard) QApplication::clipboard()->setText(before);
            f(e);
            if (clipboard) (isMemo(e) ? memoClipboard : plainClipboard) = QApplication::clipboard()->text();
        }
    }

    // A cut or a copy by either of its keys, the context menu or the slot.
    Step cutOrCopy(bool cut) {
        static const std::pair<int, Qt::KeyboardModifiers> keys[2][2] = {
            {{Qt::Key_C, Qt::ControlModifier}, {Qt::Key_Insert, Qt::ControlModifier}},
            {{Qt::Key_X, Qt::ControlModifier}, {Qt::Key_Delete, Qt::ShiftModifier}}};
        const auto k = keys[cut][pick(2)];
        const int way = pick(3);
        return {cut ? "cut" : "copy", [this, k, way, cut] {
                    onBoth([&](QPlainTextEdit* e) {
                        if (way == 0) QTest::keyClick(e, Qt::Key(k.first), k.second);
                        else if (way == 1) menu(e, cut ? "edit-cut" : "edit-copy");
                        else if (cut) e->cut();
                        else e->copy();
                    }, true);
                }, false, true};
    }

    // Undo by Ctrl+Z, the menu or the slot; redo by Ctrl+Y, Ctrl+Shift+Z or the menu.
    Step undoOrRedo(bool undo) {
        if (longRuns) return {"nothing", [] {}};
        const int way = pick(3);
        return {undo ? "undo" : "redo", [this, way, undo] {
                    for (QPlainTextEdit* e : editors()) {
                        if (way == 0) QTest::keyClick(e, undo ? Qt::Key_Z : Qt::Key_Y, Qt::ControlModifier);
                        else if (way == 1 && !undo) QTest::keyClick(e, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
                        else if (way == 1) menu(e, "edit-undo");
                        else if (undo) e->undo();
                        else menu(e, "edit-redo");
                    }
                }, true};
    }

    Step someStep() {
        const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier, shift = Qt::ShiftModifier;
        switch (pick(22)) {
        case 0:
        case 1: {
            QString typed = someText(1 + pick(6), 5, false);
            return {"typing \"" + typed + "\"", [this, typed] { typeBoth(typed); }};
        }
        case 2:
        case 3: {
            const int n = 1 + pick(3);
            return {QStringLiteral("Backspace x%1").arg(n), [this, n] {
                        for (int i = 0; i < n; ++i) keyBoth(Qt::Key_Backspace);
                    }};
        }
        case 4: {
            const int n = 1 + pick(3);
            return {QStringLiteral("Delete x%1").arg(n), [this, n] {
                        for (int i = 0; i < n; ++i) keyBoth(Qt::Key_Delete);
                    }};
        }
        case 5: {
            static const std::pair<int, Qt::KeyboardModifiers> keys[] = {
                {Qt::Key_Return, Qt::NoModifier}, {Qt::Key_Enter, Qt::KeypadModifier}, {Qt::Key_Return, Qt::ShiftModifier}};
            const auto k = keys[pick(3)];
            return {"Enter", [this, k] { keyBoth(k.first, k.second); }};
        }
        case 6: {
            // A step of the cursor over a character, with or without Shift.
            const int k = pick(2) ? Qt::Key_Left : Qt::Key_Right;
            const Qt::KeyboardModifiers m = pick(2) ? shift : none;
            const int n = 1 + pick(4);
            return {QStringLiteral("arrow x%1").arg(n), [this, k, m, n] {
                        for (int i = 0; i < n; ++i) keyBoth(k, m);
                    }};
        }
        case 7: {
            // Moves by lines and words: the memo's lines differ where its pieces are.
            static const int keys[] = {Qt::Key_Up, Qt::Key_Down, Qt::Key_Home, Qt::Key_End};
            const int k = keys[pick(4)];
            const Qt::KeyboardModifiers m = (pick(2) ? shift : none) | (pick(3) == 0 ? ctrl : none);
            return {"a move by lines or words", [this, k, m] { keyBoth(k, m); }, true};
        }
        case 8:
            return cutOrCopy(true);
        case 9:
            return cutOrCopy(false);
        case 10:
        case 11: {
            const int way = pick(4);
            return {"paste", [this, way] {
                        const QString text = QApplication::clipboard()->text();
                        for (QPlainTextEdit* e : editors()) {
                            QApplication::clipboard()->setText(text);
                            if (way == 0) QTest::keyClick(e, Qt::Key_V, Qt::ControlModifier);
                            else if (way == 1) QTest::keyClick(e, Qt::Key_Insert, Qt::ShiftModifier);
                            else if (way == 2) menu(e, "edit-paste");
                            else e->paste();
                        }
                    }};
        }
        case 12: {
            // Something from outside: a long run, lines of every ending, or nothing.
            const int kind = pick(4);
            const QString outside = kind == 0 && longRuns ? someText(piece + 1 + pick(2 * piece), 100000, false)
                                    : kind == 1 ? QString()
                                                : someText(1 + pick(40), 6, true);
            return {"the clipboard filled from outside", [outside] { QApplication::clipboard()->setText(outside); }};
        }
        case 13: {
            const int place = somePlace();
            const QString text = pick(3) == 0 && longRuns ? someText(piece + pick(piece), 100000, false)
                                                          : someText(1 + pick(20), 6, true);
            return {QStringLiteral("a drop at %1").arg(place), [this, place, text] {
                        for (QPlainTextEdit* e : editors()) drop(e, pointOf(e, place), text);
                    }};
        }
        case 14: {
            const QString commit = someText(1 + pick(3), 6, false);
            return {"an input method's \"" + commit + "\"", [this, commit] {
                        for (QPlainTextEdit* e : editors()) {
                            QInputMethodEvent preedit(commit.left(1), {});
                            QApplication::sendEvent(e, &preedit);
                            QInputMethodEvent done;
                            done.setCommitString(commit);
                            QApplication::sendEvent(e, &done);
                        }
                    }};
        }
        case 15:
        case 16:
            return undoOrRedo(true);
        case 17:
            return undoOrRedo(false);
        case 18:
            return {"Ctrl+A", [this] { keyBoth(Qt::Key_A, Qt::ControlModifier); }};
        case 19: {
            const int place = somePlace(), clicks = 1 + pick(3);
            return {QStringLiteral("%1 click(s) at %2").arg(clicks).arg(place), [this, place, clicks] {
                        for (QPlainTextEdit* e : editors()) {
                            const QPoint p = pointOf(e, place);
                            if (clicks == 1) QTest::mouseClick(e->viewport(), Qt::LeftButton, {}, p);
                            if (clicks >= 2) QTest::mouseDClick(e->viewport(), Qt::LeftButton, {}, p);
                            if (clicks == 3) {
                                QTest::mousePress(e->viewport(), Qt::LeftButton, {}, p);
                                QTest::mouseRelease(e->viewport(), Qt::LeftButton, {}, p);
                            }
                        }
                    }, true};
        }
        case 20: {
            const int from = somePlace(), length = pick(60) - 30;
            return {QStringLiteral("a drag from %1 over %2").arg(from).arg(length), [this, from, length] {
                        const int to = std::clamp(from + length, 0, int(plainValue().size()));
                        for (QPlainTextEdit* e : editors()) {
                            const QPoint p = pointOf(e, from);
                            QTextCursor c(e->document());
                            c.setPosition(at(e, to));
                            const QPoint q = e->cursorRect(c).center();
                            if (!e->viewport()->rect().contains(q)) continue;
                            QTest::mouseClick(e->viewport(), Qt::LeftButton, {}, p);
                            QTest::mousePress(e->viewport(), Qt::LeftButton, {}, p);
                            QTest::mouseMove(e->viewport(), (p + q) / 2);
                            QTest::mouseMove(e->viewport(), q);
                            QTest::mouseRelease(e->viewport(), Qt::LeftButton, {}, q);
                        }
                    }, true};
        }
        default: {
            const int a = somePlace(), b = pick(2) ? a : somePlace();
            return {QStringLiteral("a selection from %1 to %2").arg(a).arg(b), [this, a, b] { selectBoth(a, b); }};
        }
        }
    }

    std::vector<QString> done;  // the steps so far, for the report
    bool fail(unsigned seed, int i, const Step& step, const QString& what) {
        failure = QStringLiteral("seed %1, step %2 (%3): %4\nafter:").arg(seed).arg(i).arg(step.name, what);
        for (const QString& d : done) failure += "\n  " + d;
        return false;
    }
    static QString around(const QString& a, const QString& b) {
        int at = 0;
        while (at < a.size() && at < b.size() && a[at] == b[at]) ++at;
        return QStringLiteral("differ at %1 of %2/%3: memo \"%4\", plain \"%5\"")
            .arg(at)
            .arg(a.size())
            .arg(b.size())
            .arg(a.mid(std::max(0, at - 10), 30), b.mid(std::max(0, at - 10), 30));
    }

    // What the memo promises of its own state.
    QString memoStateFault() const {
        const QTextDocument* d = memo->document();
        const QTextCursor c = memo->textCursor();
        for (int p : {c.anchor(), c.position()})
            if (d->characterAt(p) == kMark) return QStringLiteral("the cursor rests just before a mark");
        for (QTextBlock b = d->begin(); b.isValid(); b = b.next()) {
            const QString text = b.text();
            for (int i = 0; i < text.size(); ++i)
                if (text[i] == kMark && (i > 0 || b.position() == 0)) return QStringLiteral("a mark inside a line");
            if (text.startsWith(kMark) && b.position() > 0) {
                const QString before = b.previous().text();
                // Its break beside an empty line or a line break would show a line the value lacks.
                if (before.isEmpty() || before.back() == QChar::LineSeparator || text.size() < 2 ||
                    text[1] == QChar::LineSeparator)
                    return QStringLiteral("a piece at %1 beside an empty line or a line break").arg(b.position());
            }
            int run = 0;
            for (QChar ch : text)
                if (ch != kMark && ++run > 2 * piece && !breaksRun(ch)) return QStringLiteral("a run of more than two pieces");
                else if (breaksRun(ch)) run = 0;
        }
        return QString();
    }

    bool compare(unsigned seed, int i, const Step& step) {
        const QString m = memoValue(), p = plainValue();
        if (m != p) return fail(seed, i, step, around(m, p));
        // Where undo and redo leave the cursor is the editor's own choice.
        if (step.followsTheMemo && (pieces || step.name == "undo" || step.name == "redo")) {
            const auto s = selection(memo.get());
            select(plain.get(), s.first, s.second);
        }
        if (selection(memo.get()) != selection(plain.get()))
            return fail(seed, i, step,
                        QStringLiteral("selection %1-%2, plain %3-%4")
                            .arg(selection(memo.get()).first)
                            .arg(selection(memo.get()).second)
                            .arg(selection(plain.get()).first)
                            .arg(selection(plain.get()).second));
        if (step.clipboard && memoClipboard != plainClipboard)
            return fail(seed, i, step, "clipboard " + around(memoClipboard, plainClipboard));
        const QTextDocument *md = memo->document(), *pd = plain->document();
        if (md->isUndoAvailable() != pd->isUndoAvailable() || md->isRedoAvailable() != pd->isRedoAvailable())
            return fail(seed, i, step, QStringLiteral("undo %1/%2, redo %3/%4")
                                           .arg(md->isUndoAvailable())
                                           .arg(pd->isUndoAvailable())
                                           .arg(md->isRedoAvailable())
                                           .arg(pd->isRedoAvailable()));
        const QString fault = memoStateFault();
        if (!fault.isEmpty()) return fail(seed, i, step, fault);
        QString why;
        if (!linesAreOfTheValue(memo->shownLines(), m, &why)) return fail(seed, i, step, "shown lines: " + why);
        return true;
    }

    // Every undo step and then every redo step, compared one by one.
    bool unwind(unsigned seed) {
        for (bool undo : {true, false}) {
            const Step step{undo ? "undoing all" : "redoing all", {}};
            auto more = [undo](QPlainTextEdit* e) {
                return undo ? e->document()->isUndoAvailable() : e->document()->isRedoAvailable();
            };
            for (int n = 0; more(memo.get()) || more(plain.get()); ++n) {
                for (QPlainTextEdit* e : editors()) undo ? e->undo() : e->redo();
                if (memoValue() != plainValue()) return fail(seed, n, step, around(memoValue(), plainValue()));
                if (more(memo.get()) != more(plain.get())) return fail(seed, n, step, "one has more steps");
                if (!memoStateFault().isEmpty()) return fail(seed, n, step, memoStateFault());
            }
        }
        return true;
    }

    // Where pieces begin, as places in the value.
    std::vector<int> pieceBreaks() const {
        std::vector<int> out;
        for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next())
            if (b.position() > 0 && b.text().startsWith(kMark)) out.push_back(memo->valuePosition(b.position() + 1));
        return out;
    }
    bool nextToABreak() const {
        const auto s = selection(memo.get());
        const int from = std::min(s.first, s.second), to = std::max(s.first, s.second);
        for (int b : pieceBreaks())
            if (b >= from - 4 && b <= to + 4) return true;
        return false;
    }

    // Undo and redo of the last step in both (in the memo alone where the
    // steps may differ): the same values, the memo in order, and no edit of
    // its own (the redo is still there).
    bool probe(unsigned seed, int i, const Step& step, bool both) {
        if (!memo->document()->isUndoAvailable()) return true;
        const QString before = memoValue();
        const auto s = selection(memo.get());
        memo->undo();
        if (both) plain->undo();
        if (!memo->document()->isRedoAvailable()) return fail(seed, i, step, "undo made an edit: no redo");
        if (both && memoValue() != plainValue()) return fail(seed, i, step, "after undo " + around(memoValue(), plainValue()));
        if (!memoStateFault().isEmpty()) return fail(seed, i, step, "after undo " + memoStateFault());
        memo->redo();
        if (both) plain->redo();
        if (memoValue() != before) return fail(seed, i, step, "redo gave " + around(memoValue(), before));
        if (!memoStateFault().isEmpty()) return fail(seed, i, step, "after redo " + memoStateFault());
        selectBoth(s.first, s.second);
        return true;
    }

    bool run(const QString& start, int steps, unsigned seed) {
        random.seed(seed);
        memo->setValue(start);
        plain->setPlainText(lf(QString(start).replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace('\r', '\n')));
        selectBoth(0, 0);
        done.clear();
        QApplication::clipboard()->setText(someText(20, 6, true));
        bool differing = false;  // the undo steps may differ since a key next to a break
        for (int i = 0; i < steps; ++i) {
            Step step = someStep();
            pieces = memoHasPieces();
            const bool nearBreak = nextToABreak();
            const int revision = plain->document()->revision();
            step.run();
            if (::testing::Test::HasFatalFailure()) return false;
            if (!compare(seed, i, step)) return false;
            if (longRuns && plain->document()->revision() != revision) {
                // A key's edit joins the steps before it; any other edit starts one of its own.
                const bool key = step.name.startsWith("typing") || step.name.startsWith("Backspace") ||
                                 step.name.startsWith("Delete") || step.name == "Enter";
                differing = key ? differing || nearBreak : nearBreak;
                if (!probe(seed, i, step, !differing)) return false;
            }
            done.push_back(QStringLiteral("%1 -> %2-%3").arg(step.name).arg(selection(memo.get()).first).arg(selection(memo.get()).second));
        }
        return longRuns || unwind(seed);
    }
};

TEST_F(AgainstAPlainEditor, OrdinaryMemosEditedAnyWayHoldWhatAPlainEditorHolds) {
    for (unsigned seed = 1; seed <= 100; ++seed) {
        random.seed(seed);
        const QString start = someText(pick(300), 6, true);
        ASSERT_TRUE(run(start, 80, seed)) << failure.toStdString();
    }
}

TEST_F(AgainstAPlainEditor, MemosWithLongRunsEditedAnyWayHoldWhatAPlainEditorHolds) {
    longRuns = true;
    for (unsigned seed = 1; seed <= 100; ++seed) {
        random.seed(seed * 7919);
        const QString start = someText(pick(30), 6, true) + someText(2 * piece + pick(piece / 2), 100000, false) +
                              someText(pick(30), 6, true) + QStringLiteral("\r\n") +
                              someText(piece + pick(piece / 2), 100000, false);
        ASSERT_TRUE(run(start, 60, seed)) << failure.toStdString();
    }
}

// The same with the pieces the program uses.
TEST_F(AgainstAPlainEditor, MemosWithRunsOfTheProgramsLengthHoldWhatAPlainEditorHolds) {
    piece = MemoEdit::kUnbrokenRun;
    make();
    longRuns = true;
    for (unsigned seed = 1; seed <= 3; ++seed) {
        random.seed(seed * 104729);
        const QString start = someText(pick(30), 6, true) + someText(2 * piece + pick(piece / 2), 100000, false) +
                              QStringLiteral("\r\n") + someText(piece + pick(piece / 2), 100000, false);
        ASSERT_TRUE(run(start, 40, seed)) << failure.toStdString();
    }
}

// The edits found to differ from a plain editor, each alone, with the
// program's piece length. Where the memo's pieces make its lines or words
// differ (a move by words, a double or triple click), the memo is checked on
// its own: its lines are lines of its value, and a reload shows the same.
TEST_F(AgainstAPlainEditor, EditsOnceFoundWrongHoldWhatTheyShould) {
    piece = MemoEdit::kUnbrokenRun;
    make();
    const QString letters = someText(20000, 100000, false).remove(QLatin1Char(' '));
    const QString run9000 = letters.left(9000), run8197 = letters.left(8197);
    using Self = AgainstAPlainEditor;
    auto memoAt = [](Self* t, int from, int to) {  // a memo's selection in document positions
        QTextCursor c(t->memo->document());
        c.setPosition(from);
        c.setPosition(to, QTextCursor::KeepAnchor);
        t->memo->setTextCursor(c);
    };
    auto clicks = [](Self* t, QPlainTextEdit* e, int place, int n) {
        const QPoint p = t->pointOf(e, place);
        QTest::mouseDClick(e->viewport(), Qt::LeftButton, {}, p);
        if (n == 3) {
            QTest::mousePress(e->viewport(), Qt::LeftButton, {}, p);
            QTest::mouseRelease(e->viewport(), Qt::LeftButton, {}, p);
        }
    };
    const struct Case {
        const char* what;
        QString start;
        std::function<void(Self*)> edit;
        bool sameAsPlain;
        QString stored;  // when not null: the memo's value after the edit
    } cases[] = {
        {"ala, End, Backspace twice, Ctrl+Z", "ala",
         [](Self* t) {
             t->keyBoth(Qt::Key_End);
             t->keyBoth(Qt::Key_Backspace);
             t->keyBoth(Qt::Key_Backspace);
             t->keyBoth(Qt::Key_Z, Qt::ControlModifier);
         },
         true, "ala"},
        {"Ctrl+Right to a piece's break, Return", run9000,
         [](Self* t) {
             QTest::keyClick(t->memo.get(), Qt::Key_Right, Qt::ControlModifier);
             QTest::keyClick(t->memo.get(), Qt::Key_Return);
         },
         false, QString()},
        {"a double click on a piece, Delete", run9000,
         [&](Self* t) {
             clicks(t, t->memo.get(), 8500, 2);
             QTest::keyClick(t->memo.get(), Qt::Key_Delete);
         },
         false, QString()},
        {"a double click on a piece, Ctrl+X", run9000,
         [&](Self* t) {
             clicks(t, t->memo.get(), 8500, 2);
             QTest::keyClick(t->memo.get(), Qt::Key_X, Qt::ControlModifier);
         },
         false, QString()},
        {"a drop of a line at a piece's start", run9000,
         [](Self* t) {
             for (QPlainTextEdit* e : t->editors()) t->drop(e, t->pointOf(e, 8192), QStringLiteral("ma\r\n"));
         },
         true, run9000.left(8192) + "ma\n" + run9000.mid(8192)},
        {"a triple click on a piece's line, Cut from the menu", run8197,
         [&](Self* t) {
             clicks(t, t->memo.get(), 8195, 3);
             t->menu(t->memo.get(), "edit-cut");
         },
         false, run8197.left(8192)},
        {"a selection of a piece's break alone, Backspace", run9000,
         [&](Self* t) {
             memoAt(t, 8192, 8194);
             t->select(t->plain.get(), 8192, 8192);
             t->keyBoth(Qt::Key_Backspace);
         },
         true, run9000.left(8191) + run9000.mid(8192)},
        {"a selection of a piece's break alone, Ctrl+X", run9000,
         [&](Self* t) {
             memoAt(t, 8192, 8194);
             t->select(t->plain.get(), 8192, 8192);
             t->onBoth([](QPlainTextEdit* e) { QTest::keyClick(e, Qt::Key_X, Qt::ControlModifier); }, true);
             EXPECT_EQ(t->memoClipboard, QStringLiteral("(was on the clipboard)"));
         },
         true, run9000},
        {"an empty clipboard pasted over a selection", run9000,
         [](Self* t) {
             t->selectBoth(8000, 8300);
             QApplication::clipboard()->setText(QString());
             t->keyBoth(Qt::Key_V, Qt::ControlModifier);
         },
         true, run9000},
        {"lines pasted onto a run longer than a piece", run9000,
         [&](Self* t) {
             t->selectBoth(9000, 9000);
             QApplication::clipboard()->setText(letters.left(18000) + "\r\nab");
             t->keyBoth(Qt::Key_V, Qt::ControlModifier);
         },
         true, run9000 + letters.left(18000) + "\nab"},
        {"a drop at a piece's start, typing, Ctrl+Z", run9000,
         [](Self* t) {
             for (QPlainTextEdit* e : t->editors()) t->drop(e, t->pointOf(e, 8192), QStringLiteral("ma"));
             t->typeBoth(QStringLiteral("xy"));
             t->keyBoth(Qt::Key_Z, Qt::ControlModifier);
         },
         true, run9000},
        {"a paste at a piece's start, typing, Ctrl+Z", run9000,
         [](Self* t) {
             t->selectBoth(8192, 8192);
             QApplication::clipboard()->setText(QStringLiteral("ma"));
             t->keyBoth(Qt::Key_V, Qt::ControlModifier);
             t->typeBoth(QStringLiteral("xy"));
             t->keyBoth(Qt::Key_Z, Qt::ControlModifier);
         },
         true, run9000},
        {"a triple click on a piece's line, typing, Ctrl+Z", run9000,
         [&](Self* t) {
             clicks(t, t->memo.get(), 8500, 3);
             t->typeBoth(QStringLiteral("ab"));
             QTest::keyClick(t->memo.get(), Qt::Key_Z, Qt::ControlModifier);
         },
         false, run9000},
        {"long runs joined by Delete, Ctrl+Z, Ctrl+Y", letters.left(8000) + "\n" + letters.mid(8000, 9000),
         [](Self* t) {
             t->selectBoth(8000, 8000);
             t->keyBoth(Qt::Key_Delete);
             t->keyBoth(Qt::Key_Z, Qt::ControlModifier);
             EXPECT_TRUE(t->memo->document()->isRedoAvailable());
             t->keyBoth(Qt::Key_Y, Qt::ControlModifier);
         },
         true, letters.left(17000)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        memo->setValue(c.start);
        plain->setPlainText(c.start);
        selectBoth(0, 0);
        c.edit(this);
        const QString value = memoValue();
        if (!c.stored.isNull()) {
            EXPECT_TRUE(value == c.stored) << around(value, c.stored).toStdString();
        }
        if (c.sameAsPlain) {
            EXPECT_TRUE(value == plainValue()) << around(value, plainValue()).toStdString();
        }
        EXPECT_EQ(memoStateFault().toStdString(), "");
        QString why;
        EXPECT_TRUE(linesAreOfTheValue(memo->shownLines(), value, &why)) << why.toStdString();
        // Stored and loaded again, it shows the same lines.
        const QStringList shown = memo->shownLines();
        MemoEdit reloaded;
        reloaded.resize(memo->size());
        reloaded.setValue(memo->value());
        EXPECT_TRUE(reloaded.value() == memo->value());
        EXPECT_TRUE(linesAreOfTheValue(reloaded.shownLines(), value, &why)) << why.toStdString();
        EXPECT_EQ(reloaded.shownLines().size(), shown.size());
        if (c.sameAsPlain) {
            EXPECT_TRUE(unwind(0)) << failure.toStdString();
        }
    }
}

}  // namespace
