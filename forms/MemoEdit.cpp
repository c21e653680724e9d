#include "forms/MemoEdit.h"

#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <vector>

#include "forms/FormFonts.h"

namespace forms {

namespace {

const QChar kMark(MemoEdit::kPieceMark);

// A blank at which the layout may end a line (a no-break space is none).
bool breaksRun(QChar c) { return c.isSpace() && c.decompositionTag() != QChar::NoBreak; }

// Where the pieces of the text's long runs begin: every kUnbrokenRun
// characters into a run, while the run goes on; the run before the text's
// start is runBefore characters long.
std::vector<int> pieceStarts(const QString& text, int runBefore = 0) {
    std::vector<int> starts;
    int run = runBefore;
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

// A text from outside with every line break an LF and no mark of ours.
QString plainLines(const QString& text) {
    QString t = text;
    t.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    t.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    t.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    t.replace(QChar::LineSeparator, QLatin1Char('\n'));
    t.remove(kMark);
    return t;
}

// A paragraph that goes on the run of the one before it.
bool isPiece(const QTextBlock& b) {
    return b.isValid() && b.position() > 0 && b.document()->characterAt(b.position()) == kMark;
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
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &MemoEdit::keepCursorOffMarks);
}

QString MemoEdit::valueText(int from, int to) const {
    const QTextDocument* d = document();
    QString out;
    for (QTextBlock b = d->findBlock(from); b.isValid() && b.position() <= to; b = b.next()) {
        const int start = b.position();
        // The break before the block is the one at start - 1; a piece's is no line break.
        if (start - 1 >= from && !isPiece(b)) out += QLatin1Char('\n');
        const QString text = b.text();
        const int a = std::max(from, start) - start, z = std::min(to - start, int(text.size()));
        out.reserve(out.size() + std::max(0, z - a));
        for (int i = a; i < z; ++i) {
            const QChar c = text[i];
            if (c == kMark) continue;
            out += c == QChar::LineSeparator ? QChar(QLatin1Char('\n')) : c;
        }
    }
    return out;
}

QString MemoEdit::value() const {
    QString t = valueText(0, document()->characterCount() - 1);
    t.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    return t;
}

void MemoEdit::setValue(const QString& crlfText) {
    const QString t = plainLines(crlfText);
    // The same text, untouched by the user, is not laid out again.
    QTextDocument* d = document();
    if (!d->isModified() && !d->isUndoAvailable() && !d->isRedoAvailable() &&
        valueText(0, d->characterCount() - 1) == t)
        return;
    const std::vector<int> starts = pieceStarts(t);
    QString shown;
    shown.reserve(t.size() + 2 * int(starts.size()));
    int at = 0;
    for (int start : starts) {
        shown += QStringView(t).mid(at, start - at);
        shown += QLatin1Char('\n');
        shown += kMark;
        at = start;
    }
    shown += QStringView(t).mid(at);
    setPlainText(shown);
    d->setModified(false);
}

int MemoEdit::documentPosition(int valuePosition) const {
    const QTextDocument* d = document();
    int count = 0;
    for (QTextBlock b = d->begin(); b.isValid(); b = b.next()) {
        if (b.position() > 0 && !isPiece(b)) ++count;
        const QString text = b.text();
        for (int i = 0; i < text.size(); ++i) {
            if (text[i] == kMark) continue;
            if (count == valuePosition) return b.position() + i;
            ++count;
        }
        // A place at a piece's break is given after its mark.
        if (count >= valuePosition && !isPiece(b.next())) return b.position() + int(text.size());
    }
    return d->characterCount() - 1;
}

int MemoEdit::valuePosition(int documentPosition) const { return int(valueText(0, documentPosition).size()); }

int MemoEdit::allowedPosition(int position) const {
    const QTextDocument* d = document();
    const int end = d->characterCount() - 1;
    while (position < end && d->characterAt(position) == kMark) ++position;
    return position;
}

void MemoEdit::keepCursorOffMarks() {
    QTextCursor c = textCursor();
    const int anchor = allowedPosition(c.anchor()), position = allowedPosition(c.position());
    if (anchor == c.anchor() && position == c.position()) return;
    c.setPosition(anchor);
    c.setPosition(position, QTextCursor::KeepAnchor);
    setTextCursor(c);
}

void MemoEdit::leavePieceStart(bool keepAnchor) {
    QTextCursor c = textCursor();
    const QTextBlock b = c.block();
    if (!isPiece(b) || c.position() != b.position() + 1) return;
    c.setPosition(b.position() - 1, keepAnchor ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(c);
}

void MemoEdit::enterNextPiece(bool keepAnchor) {
    QTextCursor c = textCursor();
    if (!c.atBlockEnd() || !isPiece(c.block().next())) return;
    c.setPosition(c.block().next().position() + 1, keepAnchor ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
    setTextCursor(c);
}

void MemoEdit::deleteBackward() {
    const QTextDocument* d = document();
    QTextCursor c = textCursor();
    int p = c.position();
    // Over the marks and the break of a piece: they are no characters of the value.
    while (p > 0 && (d->characterAt(p - 1) == kMark ||
                     (d->characterAt(p - 1) == QChar::ParagraphSeparator && d->characterAt(p) == kMark)))
        --p;
    if (p == 0) return;
    int from = p - 1;
    if (from > 0 && d->characterAt(from).isLowSurrogate() && d->characterAt(from - 1).isHighSurrogate()) --from;
    c.setPosition(from);
    c.setPosition(p, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    setTextCursor(c);
}

void MemoEdit::deleteForward() {
    const QTextDocument* d = document();
    const int end = d->characterCount() - 1;
    QTextCursor c = textCursor();
    int p = c.position();
    while (p < end && (d->characterAt(p) == kMark ||
                       (d->characterAt(p) == QChar::ParagraphSeparator && d->characterAt(p + 1) == kMark)))
        ++p;
    if (p >= end) return;
    // Removed as a selection, like Backspace: one step for undo with what may follow.
    const int at = c.position();
    c.setPosition(p);
    c.movePosition(QTextCursor::NextCharacter, QTextCursor::KeepAnchor);
    c.removeSelectedText();
    c.setPosition(at);
    setTextCursor(c);
}

void MemoEdit::deleteRange(QTextCursor range) {
    // A piece's mark goes only with the break before it.
    const int from = allowedPosition(range.selectionStart()), to = allowedPosition(range.selectionEnd());
    if (from >= to) return;
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    range.removeSelectedText();
    setTextCursor(range);
}

void MemoEdit::insertInPieces(QTextCursor& cursor, const QString& text) {
    const QString t = plainLines(text);
    // The run the text goes on, within its paragraph.
    const QString before = cursor.block().text().left(cursor.positionInBlock());
    int run = 0;
    for (int i = int(before.size()) - 1; i >= 0 && !breaksRun(before[i]) && before[i] != kMark; --i) ++run;
    const std::vector<int> starts = pieceStarts(t, run);
    auto next = starts.begin();
    int at = 0;
    for (;;) {
        const int lineEnd = t.indexOf(QLatin1Char('\n'), at);
        const int end = lineEnd < 0 ? int(t.size()) : lineEnd;
        const bool piece = next != starts.end() && *next < end;
        const int stop = piece ? *next : end;
        cursor.insertText(t.mid(at, stop - at));
        if (!piece && lineEnd < 0) break;
        // The text after the cursor goes with the new paragraph.
        cursor.insertBlock();
        if (piece) {
            cursor.insertText(QString(kMark));
            ++next;
            at = stop;
        } else {
            at = stop + 1;
        }
    }
}

namespace {

// Where a paragraph grown past two pieces is cut into pieces again (document
// positions); none for a shorter one.
std::vector<int> longRunCuts(const QTextBlock& b) {
    std::vector<int> cuts;
    const QString text = b.text();
    if (text.size() <= 2 * MemoEdit::kUnbrokenRun) return cuts;
    int run = 0;
    for (int i = 0; i < text.size(); ++i) {
        if (breaksRun(text[i]) || text[i] == kMark) {
            run = 0;
        } else if (run++ == MemoEdit::kUnbrokenRun) {
            cuts.push_back(b.position() + i);
            run = 1;
        }
    }
    return cuts;
}

}  // namespace

void MemoEdit::cutLongRuns(QTextCursor& editor) {
    const std::vector<int> cuts = longRunCuts(editor.block());
    const QTextCursor back = editor;  // follows the text while it is cut
    // From the end, so the places before stay where they are.
    for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
        editor.setPosition(*it);
        editor.insertBlock();
        editor.insertText(QString(kMark));
    }
    editor.setPosition(back.position());
}

void MemoEdit::keepPiecesShort(int position) {
    QTextCursor c(document());
    c.setPosition(position);
    if (longRunCuts(c.block()).empty()) return;
    c.joinPreviousEditBlock();
    cutLongRuns(c);
    c.endEditBlock();
}

void MemoEdit::contextMenuEvent(QContextMenuEvent* e) {
    // The menu of the plain editor; each of its edits is followed by the check.
    QMenu* menu = createStandardContextMenu(e->pos());
    menu->setAttribute(Qt::WA_DeleteOnClose);
    const int revision = document()->revision();
    for (QAction* a : menu->actions())
        connect(a, &QAction::triggered, this, [this, revision] {
            if (document()->revision() != revision) keepPiecesShort(textCursor().position());
        });
    menu->popup(e->globalPos());
}

void MemoEdit::keyPressEvent(QKeyEvent* e) {
    if (isReadOnly()) {
        QPlainTextEdit::keyPressEvent(e);
        return;
    }
    // Whatever moved the cursor, typing never goes in front of a mark.
    keepCursorOffMarks();
    const bool selection = textCursor().hasSelection();
    const int revision = document()->revision();
    auto handled = [this, e, revision] {
        e->accept();
        if (document()->revision() != revision) keepPiecesShort(textCursor().position());
    };
    if (e->text().contains(kMark)) return handled();
    // Typed over pieces it joins: the joined run is cut before the first
    // character goes in, so the characters typed after it are one undo step
    // with it, as in a plain editor.
    const QString typed = e->text();
    if (selection && !typed.isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) &&
        std::all_of(typed.begin(), typed.end(), [](QChar ch) { return ch.isPrint(); }) &&
        document()->findBlock(textCursor().selectionStart()) != document()->findBlock(textCursor().selectionEnd())) {
        QTextCursor c = textCursor();
        c.beginEditBlock();
        c.removeSelectedText();
        cutLongRuns(c);
        c.insertText(typed);
        c.endEditBlock();
        setTextCursor(c);
        ensureCursorVisible();
        e->accept();
        return;
    }
    if (e->key() == Qt::Key_Backspace && !(e->modifiers() & ~Qt::ShiftModifier) && !selection) {
        deleteBackward();
        return handled();
    }
    if (e == QKeySequence::Delete && !selection) {
        deleteForward();
        return handled();
    }
    const struct {
        QKeySequence::StandardKey key;
        QTextCursor::MoveOperation move;
        bool whenSelected;  // the move is made also over a selection
    } deletions[] = {
        {QKeySequence::DeleteStartOfWord, QTextCursor::PreviousWord, false},
        {QKeySequence::DeleteEndOfWord, QTextCursor::NextWord, false},
        {QKeySequence::DeleteEndOfLine, QTextCursor::EndOfBlock, false},
        {QKeySequence::DeleteCompleteLine, QTextCursor::EndOfBlock, true},
    };
    for (const auto& d : deletions) {
        if (!e->matches(d.key)) continue;
        QTextCursor range = textCursor();
        if (d.key == QKeySequence::DeleteCompleteLine) range.movePosition(QTextCursor::StartOfBlock);
        if (!range.hasSelection() || d.whenSelected) range.movePosition(d.move, QTextCursor::KeepAnchor);
        deleteRange(range);
        return handled();
    }
    // A step over one character of the value never ends at a piece's break.
    if (e == QKeySequence::MoveToPreviousChar || e == QKeySequence::MoveToPreviousWord)
        leavePieceStart(false);
    else if (e == QKeySequence::SelectPreviousChar || e == QKeySequence::SelectPreviousWord)
        leavePieceStart(true);
    else if (e == QKeySequence::MoveToNextChar || e == QKeySequence::MoveToNextWord)
        enterNextPiece(false);
    else if (e == QKeySequence::SelectNextChar || e == QKeySequence::SelectNextWord)
        enterNextPiece(true);
    QPlainTextEdit::keyPressEvent(e);
    if (document()->revision() != revision) keepPiecesShort(textCursor().position());
}

void MemoEdit::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly() || !source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // The editor's own cursor follows the text inserted at its place. A drop
    // calls this inside an edit of its own, so the cursor is never set here:
    // the layout is not up to date until that edit ends.
    QTextCursor c = textCursor();
    c.beginEditBlock();
    c.removeSelectedText();
    // Never in front of a mark: at a piece's start, the end of the line
    // before is the same place in the value.
    const int at = c.position();
    if (document()->characterAt(at) == kMark)
        c.setPosition(isPiece(c.block()) && at == c.block().position() ? at - 1 : allowedPosition(at));
    insertInPieces(c, source->text());
    cutLongRuns(c);
    c.endEditBlock();
}

QMimeData* MemoEdit::createMimeDataFromSelection() const {
    const QTextCursor c = textCursor();
    auto* data = new QMimeData;
    data->setText(valueText(c.selectionStart(), c.selectionEnd()));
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
    auto full = [&] { return limit >= 0 && lines.size() >= limit; };
    if (document()->isEmpty()) return lines;
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    const qreal width = layoutWidth();
    // Each paragraph as shown, a piece of a long run too; a line separator
    // ends a line within its paragraph.
    for (QTextBlock b = document()->begin(); b.isValid() && !full(); b = b.next()) {
        QString text = b.text();
        text.remove(kMark);
        for (const QString& block : text.split(QChar::LineSeparator)) {
            if (full()) break;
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
    }
    if (full()) lines.erase(lines.begin() + limit, lines.end());
    return lines;
}

}  // namespace forms
