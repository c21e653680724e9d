// The memo stores exactly what it shows, however it is edited: every edit is
// made on the memo through its own keys, menu and drops, and on a plain
// string with a selection and an undo history, and the two are compared
// after every step. Memos hold runs longer than a piece, so edits meet the
// breaks between pieces.
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTest>
#include <QTextBlock>

#include <functional>
#include <random>
#include <vector>

#include "forms/MemoEdit.h"
#include "forms_support.h"

using forms::MemoEdit;
using formstest::U;

namespace {

constexpr int kPiece = MemoEdit::kUnbrokenRun;

// What a plain editor holds: the text with LF line breaks, a selection and
// the undo and redo histories, one entry for each edit.
struct Plain {
    QString text;
    int anchor = 0, position = 0;
    std::vector<QString> undo, redo;
    QString clipboard;

    int from() const { return std::min(anchor, position); }
    int to() const { return std::max(anchor, position); }
    QString selected() const { return text.mid(from(), to() - from()); }
    // Every change is a step of the history, also one that gives the same text.
    void edit(const QString& next) {
        undo.push_back(text);
        redo.clear();
        text = next;
    }
    void replaceSelection(const QString& with) {
        if (from() == to() && with.isEmpty()) return;
        QString next = text;
        next.replace(from(), to() - from(), with);
        anchor = position = from() + int(with.size());
        edit(next);
    }
    void remove(int at, int count) {
        QString next = text;
        next.remove(at, count);
        anchor = position = at;
        edit(next);
    }
};

// A text from outside as the plain editor takes it: every line break an LF.
QString lines(QString t) {
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return t;
}

QString crlf(QString t) { return t.replace(QLatin1Char('\n'), QStringLiteral("\r\n")); }

class MemoEditing : public ::testing::Test {
protected:
    std::unique_ptr<MemoEdit> memo;
    Plain plain;
    std::mt19937 random;

    void SetUp() override {
        memo = std::make_unique<MemoEdit>();
        memo->resize(320, 140);
        memo->show();
    }

    int pick(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(random); }

    // Letters of uneven widths, Polish ones and no-break spaces, in runs
    // broken by blanks now and then, and lines of every ending.
    QString someText(int length, int blankEvery) {
        static const QString letters = U("abcdefghijklmnoprstuwyząćęłńóśźżWMil\u00a0");
        QString s;
        for (int i = 0; i < length; ++i) {
            const int r = pick(blankEvery);
            if (r == 0) s += QLatin1Char(' ');
            else if (r == 1 && blankEvery < 1000) s += pick(3) == 0 ? QStringLiteral("\r\n") : pick(2) ? "\n" : "\r";
            else s += letters[pick(int(letters.size()))];
        }
        return s;
    }

    // A place in the value, often at or next to a break between pieces.
    int somePlace() {
        std::vector<int> breaks;
        for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next())
            if (b.position() > 0 && memo->document()->characterAt(b.position()) == QChar(MemoEdit::kPieceMark))
                breaks.push_back(memo->valuePosition(b.position() + 1));
        const int size = int(plain.text.size());
        if (!breaks.empty() && pick(2) == 0) return std::clamp(breaks[pick(int(breaks.size()))] + pick(3) - 1, 0, size);
        return pick(size + 1);
    }

    void select(int anchor, int position) {
        QTextCursor c(memo->document());
        c.setPosition(memo->documentPosition(anchor));
        c.setPosition(memo->documentPosition(position), QTextCursor::KeepAnchor);
        memo->setTextCursor(c);
        plain.anchor = anchor;
        plain.position = position;
    }

    // Undo and redo put the cursor where their change was: so does the plain editor.
    void followCursor() {
        plain.anchor = memo->valuePosition(memo->textCursor().anchor());
        plain.position = memo->valuePosition(memo->textCursor().position());
    }
    // Each character as a key that gives it, Polish letters included.
    void type(const QString& text) {
        for (QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(memo.get(), &press);
            QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(c));
            QApplication::sendEvent(memo.get(), &release);
        }
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(memo.get(), Qt::Key(k), m); }
    // The memo's context menu, opened as a right click opens it, and one of its commands.
    void menu(const char* action) {
        const QPoint at = memo->viewport()->rect().center();
        QContextMenuEvent open(QContextMenuEvent::Mouse, at, memo->viewport()->mapToGlobal(at));
        QApplication::sendEvent(memo->viewport(), &open);
        QMenu* shown = nullptr;
        for (QMenu* m : memo->findChildren<QMenu*>())
            if (m->isVisible()) shown = m;
        ASSERT_NE(shown, nullptr);
        QAction* a = shown->findChild<QAction*>(QString::fromLatin1(action));
        ASSERT_NE(a, nullptr) << action;
        a->trigger();
        shown->close();
        QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    void drop(const QPoint& at) {
        QMimeData data;
        data.setText(plain.clipboard);
        QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(memo->viewport(), &enter);
        QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(memo->viewport(), &move);
        QDropEvent dropped(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(memo->viewport(), &dropped);
    }

    struct Step {
        const char* name;
        std::function<void()> run;
    };

    // One edit: its name, done on the memo and on the plain string.
    Step someStep() {
        const int kind = pick(17);
        switch (kind) {
        case 0:
        case 1: {
            const QString typed = someText(1 + pick(6), 5);
            return {"typing", [this, typed] {
                        QString t = typed;
                        t.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
                        if (t.isEmpty()) t = QStringLiteral("x");
                        type(t);
                        plain.replaceSelection(t);
                    }};
        }
        case 2:
            return {"Backspace", [this] {
                        key(Qt::Key_Backspace);
                        if (plain.from() != plain.to()) plain.replaceSelection(QString());
                        else if (plain.position > 0) plain.remove(plain.position - 1, 1);
                    }};
        case 3:
            return {"Delete", [this] {
                        key(Qt::Key_Delete);
                        if (plain.from() != plain.to()) plain.replaceSelection(QString());
                        else if (plain.position < plain.text.size()) plain.remove(plain.position, 1);
                    }};
        case 4:
            return {"Enter", [this] {
                        key(pick(2) ? Qt::Key_Return : Qt::Key_Enter);
                        plain.replaceSelection(QStringLiteral("\n"));
                    }};
        case 5: {
            static const std::function<void(MemoEditing*)> ways[] = {
                [](MemoEditing* t) { t->key(Qt::Key_X, Qt::ControlModifier); },
                [](MemoEditing* t) { t->key(Qt::Key_Delete, Qt::ShiftModifier); },
                [](MemoEditing* t) { t->menu("edit-cut"); },
                [](MemoEditing* t) { t->memo->cut(); },
            };
            const int way = pick(4);
            return {"cut", [this, way] {
                        if (plain.from() == plain.to()) return;
                        ways[way](this);
                        plain.clipboard = plain.selected();
                        plain.replaceSelection(QString());
                        EXPECT_EQ(QApplication::clipboard()->text(), plain.clipboard);
                    }};
        }
        case 6: {
            static const std::function<void(MemoEditing*)> ways[] = {
                [](MemoEditing* t) { t->key(Qt::Key_C, Qt::ControlModifier); },
                [](MemoEditing* t) { t->key(Qt::Key_Insert, Qt::ControlModifier); },
                [](MemoEditing* t) { t->menu("edit-copy"); },
            };
            const int way = pick(3);
            return {"copy", [this, way] {
                        if (plain.from() == plain.to()) return;
                        ways[way](this);
                        plain.clipboard = plain.selected();
                        EXPECT_EQ(QApplication::clipboard()->text(), plain.clipboard);
                    }};
        }
        case 7:
        case 8: {
            static const std::function<void(MemoEditing*)> ways[] = {
                [](MemoEditing* t) { t->key(Qt::Key_V, Qt::ControlModifier); },
                [](MemoEditing* t) { t->key(Qt::Key_Insert, Qt::ShiftModifier); },
                [](MemoEditing* t) { t->menu("edit-paste"); },
                [](MemoEditing* t) { t->memo->paste(); },
            };
            const int way = pick(4);
            return {"paste", [this, way] {
                        ways[way](this);
                        plain.replaceSelection(lines(plain.clipboard));
                    }};
        }
        case 9: {
            // Something from outside: a long run, or lines with every ending.
            const QString outside = pick(2) ? someText(kPiece + 1 + pick(2 * kPiece), 100000) : someText(1 + pick(40), 6);
            return {"the clipboard filled from outside", [this, outside] {
                        QApplication::clipboard()->setText(outside);
                        plain.clipboard = outside;
                    }};
        }
        case 10:
            return {"a drop from outside", [this] {
                        QTextCursor c = memo->textCursor();
                        c.setPosition(memo->documentPosition(somePlace()));
                        memo->setTextCursor(c);
                        memo->ensureCursorVisible();
                        const QPoint at = memo->cursorRect().center();
                        const int place = memo->valuePosition(memo->cursorForPosition(at).position());
                        drop(at);
                        plain.anchor = plain.position = place;
                        plain.replaceSelection(lines(plain.clipboard));
                    }};
        case 11:
        case 12: {
            // Ctrl+Z or the menu's undo; Ctrl+Y, Ctrl+Shift+Z or the menu's redo.
            static const std::function<void(MemoEditing*)> ways[2][3] = {
                {[](MemoEditing* t) { t->key(Qt::Key_Z, Qt::ControlModifier); },
                 [](MemoEditing* t) { t->menu("edit-undo"); }, nullptr},
                {[](MemoEditing* t) { t->key(Qt::Key_Y, Qt::ControlModifier); },
                 [](MemoEditing* t) { t->key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier); },
                 [](MemoEditing* t) { t->menu("edit-redo"); }},
            };
            const bool undo = kind == 11;
            const int way = pick(undo ? 2 : 3);
            return {undo ? "undo" : "redo", [this, undo, way] {
                        ways[undo ? 0 : 1][way](this);
                        followCursor();
                        std::vector<QString>& back = undo ? plain.undo : plain.redo;
                        std::vector<QString>& forth = undo ? plain.redo : plain.undo;
                        if (back.empty()) return;
                        forth.push_back(plain.text);
                        plain.text = back.back();
                        back.pop_back();
                    }};
        }
        case 13:
            return {"Delete from the menu", [this] {
                        if (plain.from() == plain.to()) return;
                        menu("edit-delete");
                        plain.replaceSelection(QString());
                    }};
        case 14:
            return {"Ctrl+A", [this] {
                        key(Qt::Key_A, Qt::ControlModifier);
                        plain.anchor = 0;
                        plain.position = int(plain.text.size());
                    }};
        default:
            return {"nothing selected", [this] {
                        const int at = somePlace();
                        select(at, at);
                    }};
        }
    }

    // Runs the steps, each with a selection made first (unless it selects),
    // and compares after each; false at the first difference.
    bool run(const QString& start, int steps, unsigned seed) {
        random.seed(seed);
        memo->setValue(start);
        plain = Plain{};
        plain.text = lines(start);
        const QString startClipboard = someText(20, 6);
        QApplication::clipboard()->setText(startClipboard);
        plain.clipboard = startClipboard;
        for (int i = 0; i < steps; ++i) {
            Step step = someStep();
            if (pick(3) != 0) {
                const int a = somePlace();
                select(a, pick(2) ? a : somePlace());
            }
            step.run();
            // Every edit is a step of its own in the memo's history too.
            memo->document()->setModified(false);
            if (memo->value() != crlf(plain.text)) {
                const QString got = memo->value(), want = crlf(plain.text);
                int at = 0;
                while (at < got.size() && at < want.size() && got[at] == want[at]) ++at;
                ADD_FAILURE() << "seed " << seed << ", step " << i << " (" << step.name << "): differs at " << at
                              << " of " << got.size() << "/" << want.size() << ": memo \""
                              << got.mid(std::max(0, at - 10), 30).toStdString() << "\", plain \""
                              << want.mid(std::max(0, at - 10), 30).toStdString() << "\"";
                return false;
            }
            // The pieces stay short enough to be laid out quickly.
            for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next())
                if (b.length() > 4 * kPiece) {
                    ADD_FAILURE() << "seed " << seed << ", step " << i << " (" << step.name << "): a paragraph of "
                                  << b.length();
                    return false;
                }
        }
        return true;
    }
};

TEST_F(MemoEditing, RandomEditsStoreWhatAPlainEditorHolds) {
    for (unsigned seed = 1; seed <= 40; ++seed) {
        random.seed(seed * 7919);
        // Runs longer than a piece, with lines and blanks around them.
        const QString start = someText(pick(30), 6) + someText(2 * kPiece + pick(2 * kPiece), 100000) +
                              someText(pick(30), 6) + QStringLiteral("\r\n") +
                              someText(kPiece + pick(kPiece), 100000);
        if (!run(start, 60, seed)) break;
    }
}

// The ways of editing that used to put a line break nobody typed into a run,
// or lose one that was typed, each alone.
TEST_F(MemoEditing, EditsAtTheBreaksBetweenPiecesStoreWhatWasTyped) {
    const QString run = someText(3 * kPiece + 100, 100000).remove(QLatin1Char(' '));
    const int end = int(run.size());
    auto keys = [this](std::initializer_list<std::pair<int, Qt::KeyboardModifiers>> ks) {
        for (auto [k, m] : ks) key(k, m);
    };
    const Qt::KeyboardModifiers none = Qt::NoModifier, ctrl = Qt::ControlModifier;
    const struct Case {
        const char* what;
        int anchor, position;
        std::function<void()> edit;
        QString stored;  // LF line breaks
    } cases[] = {
        {"Backspace at the start of a piece", kPiece, kPiece, [&] { keys({{Qt::Key_Backspace, none}}); },
         run.left(kPiece - 1) + run.mid(kPiece)},
        {"Delete at the end of a piece", kPiece, kPiece, [&] { keys({{Qt::Key_Delete, none}}); },
         run.left(kPiece) + run.mid(kPiece + 1)},
        {"Enter at the start of a piece", kPiece, kPiece, [&] { keys({{Qt::Key_Return, none}}); },
         run.left(kPiece) + "\n" + run.mid(kPiece)},
        {"Enter over a selection into the next piece", kPiece - 5, kPiece + 5,
         [&] { keys({{Qt::Key_Return, none}}); }, run.left(kPiece - 5) + "\n" + run.mid(kPiece + 5)},
        {"Ctrl+Y of an Enter", 2 * kPiece, 2 * kPiece,
         [&] { keys({{Qt::Key_Return, none}, {Qt::Key_Z, ctrl}, {Qt::Key_Y, ctrl}}); },
         run.left(2 * kPiece) + "\n" + run.mid(2 * kPiece)},
        {"Ctrl+Z after Ctrl+X", 100, kPiece + 100, [&] { keys({{Qt::Key_X, ctrl}, {Qt::Key_Z, ctrl}}); }, run},
        {"Ctrl+Z after Delete", kPiece - 3, kPiece + 3, [&] { keys({{Qt::Key_Delete, none}, {Qt::Key_Z, ctrl}}); },
         run},
        {"Ctrl+A, Ctrl+X, Ctrl+Z", 0, 0, [&] { keys({{Qt::Key_A, ctrl}, {Qt::Key_X, ctrl}, {Qt::Key_Z, ctrl}}); },
         run},
        {"Ctrl+V of a long run", end, end,
         [&] {
             QApplication::clipboard()->setText(run);
             keys({{Qt::Key_V, ctrl}});
         },
         run + run},
        {"Shift+Insert of a long run into a piece", kPiece + 7, kPiece + 7,
         [&] {
             QApplication::clipboard()->setText(run);
             keys({{Qt::Key_Insert, Qt::ShiftModifier}});
         },
         run.left(kPiece + 7) + run + run.mid(kPiece + 7)},
        {"Ctrl+Backspace at the start of a piece", kPiece, kPiece, [&] { keys({{Qt::Key_Backspace, ctrl}}); },
         QString()},  // what a word deletion leaves is not fixed; the memo must only show it as stored
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        memo->setValue(run);
        plain.text = run;
        select(c.anchor, c.position);
        c.edit();
        if (!c.stored.isNull()) {
            EXPECT_TRUE(memo->value() == crlf(c.stored));
        }
        // What it shows, read from its paragraphs, is what it stores.
        QString shown;
        for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next()) {
            const bool piece = b.position() > 0 && b.text().startsWith(QChar(MemoEdit::kPieceMark));
            shown += (b.position() > 0 && !piece ? "\n" : "") + b.text().remove(QChar(MemoEdit::kPieceMark));
        }
        EXPECT_TRUE(memo->value() == crlf(shown));
    }
}

// An edit that joins two long runs into one is cut into pieces again, and a
// single undo takes the whole edit back.
TEST_F(MemoEditing, AnEditJoiningLongRunsIsUndoneInOneStep) {
    const QString first(8000, QLatin1Char('x')), second = QString(8000, QLatin1Char('y')) + " " + QString(1000, 'z');
    const QString text = first + "\n" + second;
    const Qt::KeyboardModifiers none = Qt::NoModifier;
    const struct {
        const char* what;
        int anchor, position, key;
        Qt::KeyboardModifiers modifiers;
    } cases[] = {
        {"Delete at the line's end", 8000, 8000, Qt::Key_Delete, none},
        {"Backspace at the next line's start", 8001, 8001, Qt::Key_Backspace, none},
        {"Backspace over the line break selected", 8000, 8001, Qt::Key_Backspace, none},
        {"Ctrl+X of the line break", 8001, 8000, Qt::Key_X, Qt::ControlModifier},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        memo->setValue(text);
        plain.text = lines(text);
        select(c.anchor, c.position);
        key(c.key, c.modifiers);
        EXPECT_TRUE(memo->value() == first + second);
        for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next())
            EXPECT_LE(b.length(), 2 * kPiece + 1);
        key(Qt::Key_Z, Qt::ControlModifier);
        EXPECT_TRUE(memo->value() == crlf(text));
    }
}

// A piece's mark takes no room: the line it begins is drawn as the same
// characters without it would be.
TEST_F(MemoEditing, APiecesMarkTakesNoRoom) {
    const QString run = someText(2 * kPiece, 100000).remove(QLatin1Char(' '));
    memo->setValue(run);
    const QTextBlock piece = memo->document()->firstBlock().next();
    ASSERT_TRUE(piece.text().startsWith(QChar(MemoEdit::kPieceMark)));
    const QFontMetricsF metrics(memo->font());
    EXPECT_EQ(metrics.horizontalAdvance(piece.text().left(40)), metrics.horizontalAdvance(piece.text().mid(1, 39)));
}

// Untouched, a memo gives back every character it was given: a no-break
// space stays one, and a lone CR or LF comes back as CR LF.
TEST_F(MemoEditing, AnUntouchedMemoGivesBackWhatItWasGiven) {
    const struct {
        const char* given;
        const char* back;
    } cases[] = {
        {"a\u00a0b\u00a0\u00a0c", "a\u00a0b\u00a0\u00a0c"},
        {"linia\r\ndruga\rtrzecia\nczwarta", "linia\r\ndruga\r\ntrzecia\r\nczwarta"},
        {"\r\n\r\n", "\r\n\r\n"},
    };
    for (const auto& c : cases) {
        memo->setValue(U(c.given));
        EXPECT_EQ(memo->value(), U(c.back)) << c.given;
    }
}

}  // namespace
