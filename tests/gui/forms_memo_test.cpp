// The memo stores exactly what it shows at the breaks between the pieces of
// its long runs, edit by edit. (Random edits against a plain editor are in
// forms_memo_reference_test.)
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

QString crlf(QString t) { return t.replace(QLatin1Char('\n'), QStringLiteral("\r\n")); }

class MemoEditing : public ::testing::Test {
protected:
    std::unique_ptr<MemoEdit> memo;
    std::mt19937 random;

    void SetUp() override {
        memo = std::make_unique<MemoEdit>();
        memo->resize(320, 140);
        memo->show();
    }

    int pick(int n) { return n <= 0 ? 0 : std::uniform_int_distribution<int>(0, n - 1)(random); }

    // Letters of uneven widths, Polish ones and no-break spaces, in runs
    // broken by blanks now and then.
    QString someText(int length, int blankEvery) {
        static const QString letters = U("abcdefghijklmnoprstuwyząćęłńóśźżWMil\u00a0");
        QString s;
        for (int i = 0; i < length; ++i) s += pick(blankEvery) == 0 ? QChar(QLatin1Char(' ')) : letters[pick(int(letters.size()))];
        return s;
    }

    // A selection between two places of the value.
    void select(int anchor, int position) {
        QTextCursor c(memo->document());
        c.setPosition(memo->documentPosition(anchor));
        c.setPosition(memo->documentPosition(position), QTextCursor::KeepAnchor);
        memo->setTextCursor(c);
    }
    void key(int k, Qt::KeyboardModifiers m = Qt::NoModifier) { QTest::keyClick(memo.get(), Qt::Key(k), m); }
};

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
        select(c.anchor, c.position);
        key(c.key, c.modifiers);
        EXPECT_TRUE(memo->value() == first + second);
        // No paragraph holds a run longer than two pieces.
        for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next()) {
            int run = 0, longest = 0;
            for (QChar ch : b.text()) longest = std::max(longest, run = ch.isSpace() ? 0 : run + 1);
            EXPECT_LE(longest, 2 * kPiece + 1);
        }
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
