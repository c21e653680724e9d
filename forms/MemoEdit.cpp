#include "forms/MemoEdit.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <functional>
#include <vector>

#include "forms/FormFonts.h"

namespace forms {

namespace {

const QChar kMark(MemoEdit::kPieceMark);

// A blank at which the layout may end a line (a no-break space is none).
bool breaksRun(QChar c) { return c.isSpace() && c.decompositionTag() != QChar::NoBreak; }
// A character of a run: no blank, no line break, no mark.
bool inRun(QChar c) { return !c.isNull() && !breaksRun(c) && c != kMark; }
// A character a piece's break may stand beside: one that shows on its line
// (a blank too, where a line may end anyway), no line break and no mark.
bool onTheLine(QChar c) {
    return !c.isNull() && c != QChar::LineSeparator && c != QChar::ParagraphSeparator && c != kMark;
}

// Where the pieces of the text's long runs begin: every `piece` characters
// into a run, while the run goes on; the run before the text's start is
// runBefore characters long.
std::vector<int> pieceStarts(const QString& text, int piece, int runBefore = 0) {
    std::vector<int> starts;
    int run = runBefore;
    for (int i = 0; i < text.size(); ++i) {
        if (breaksRun(text[i])) {
            run = 0;
        } else if (run >= piece) {
            starts.push_back(i);
            run = 1;
        } else {
            ++run;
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

// Whether paragraphs (joined by U+2029) are in order: a mark only at the
// start of a paragraph, between two characters shown on one line, and no
// run longer than two pieces. The paragraph before the first is not known unless the
// first is the memo's own first.
bool piecesInOrder(const QString& w, bool firstIsMemoStart, int piece) {
    int run = 0, paragraph = 0, start = 0;
    QChar last;  // the paragraph before ends with it (null: empty)
    for (int i = 0; i < w.size(); ++i) {
        const QChar c = w[i];
        if (c == QChar::ParagraphSeparator) {
            last = i > start ? w[i - 1] : QChar();
            start = i + 1;
            ++paragraph;
            run = 0;
        } else if (c == kMark) {
            if (i != start || (paragraph == 0 ? firstIsMemoStart : !onTheLine(last))) return false;
            if (i + 1 >= w.size() || !onTheLine(w[i + 1])) return false;
        } else if (breaksRun(c)) {
            run = 0;
        } else if (++run > 2 * piece) {
            return false;
        }
    }
    return true;
}

// Where a paragraph with a run longer than two pieces is cut: every
// `piece` characters into each such run (document positions).
std::vector<int> longRunCuts(const QTextBlock& b, int piece) {
    std::vector<int> cuts;
    const QString text = b.text();
    if (text.size() <= 2 * piece) return cuts;
    int runStart = -1;
    for (int i = 0; i <= text.size(); ++i) {
        if (i < text.size() && inRun(text[i])) {
            if (runStart < 0) runStart = i;
            continue;
        }
        if (runStart >= 0 && i - runStart > 2 * piece)
            for (int at = runStart + piece; at < i; at += piece)
                cuts.push_back(b.position() + at);
        runStart = -1;
    }
    return cuts;
}

}  // namespace

MemoEdit::MemoEdit(QWidget* parent, int pieceLength) : QPlainTextEdit(parent), piece_(std::max(1, pieceLength)) {
    setFont(controlFont());
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    // No scroll bars: a bar appearing would change the width the lines wrap at.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    document()->setDocumentMargin(2);
    changedFrom_ = QTextCursor(document());
    changedTo_ = QTextCursor(document());
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, &MemoEdit::keepCursorOffMarks);
    connect(this, &QPlainTextEdit::selectionChanged, this, &MemoEdit::keepCursorOffMarks);
    // Every change, whoever made it, is followed by putting its pieces in order.
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int from, int, int added) { noteChange(from, added); });
    connect(document(), &QTextDocument::contentsChanged, this, &MemoEdit::restoreChanged);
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
    const std::vector<int> starts = pieceStarts(t, piece_);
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
    // Made in order: nothing to put right.
    loading_ = true;
    setPlainText(shown);
    loading_ = false;
    changed_ = false;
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
    if (restoring_) return;
    QTextCursor c = textCursor();
    int anchor = allowedPosition(c.anchor());
    const int position = allowedPosition(c.position());
    // A selection of nothing but piece breaks selects nothing of the value.
    const QTextDocument* d = document();
    bool onlyBreaks = anchor != position;
    for (int i = std::min(anchor, position); onlyBreaks && i < std::max(anchor, position); ++i) {
        const QChar ch = d->characterAt(i);
        onlyBreaks = ch == kMark || (ch == QChar::ParagraphSeparator && d->characterAt(i + 1) == kMark);
    }
    if (onlyBreaks) anchor = position;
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

void MemoEdit::deleteRange(QTextCursor range) {
    // A piece's mark goes only with the break before it.
    const int from = allowedPosition(range.selectionStart()), to = allowedPosition(range.selectionEnd());
    if (from >= to) return;
    range.setPosition(from);
    range.setPosition(to, QTextCursor::KeepAnchor);
    range.removeSelectedText();
    setTextCursor(range);
}

void MemoEdit::insertInPieces(QTextCursor& cursor, const QString& t) {
    // The run the text goes on, within its paragraph.
    const QString before = cursor.block().text().left(cursor.positionInBlock());
    int run = 0;
    for (int i = int(before.size()) - 1; i >= 0 && inRun(before[i]); --i) ++run;
    const std::vector<int> starts = pieceStarts(t, piece_, run);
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

std::pair<int, int> MemoEdit::paragraphsAround(int from, int to) const {
    const QTextDocument* d = document();
    QTextBlock first = d->findBlock(from), last = d->findBlock(to);
    if (first.previous().isValid()) first = first.previous();
    if (last.next().isValid()) last = last.next();
    return {first.position(), last.position() + last.length() - 1};
}

bool MemoEdit::piecesInOrderAround(int from, int to, const QString* replacing) const {
    const auto [start, end] = paragraphsAround(from, to);
    QTextCursor c(const_cast<QTextDocument*>(document()));
    c.setPosition(start);
    c.setPosition(end, QTextCursor::KeepAnchor);
    QString w = c.selectedText();
    if (replacing) w.replace(from - start, to - from, *replacing);
    return piecesInOrder(w, start == 0, piece_);
}

void MemoEdit::noteChange(int from, int added) {
    if (loading_ || restoring_) return;
    const int end = document()->characterCount() - 1;
    const int to = std::min(from + added, end);
    from = std::min(from, end);
    if (!changed_ || from < changedFrom_.position()) changedFrom_.setPosition(from);
    if (!changed_ || to > changedTo_.position()) changedTo_.setPosition(to);
    changed_ = true;
}

void MemoEdit::restoreChanged() {
    if (!changed_ || loading_ || restoring_) return;
    changed_ = false;
    restorePieces(changedFrom_.position(), changedTo_.position());
    // Here the edit has ended and the layout is current: the cursor may be set.
    keepCursorOffMarks();
}

void MemoEdit::restorePieces(int from, int to) {
    if (restoring_ || piecesInOrderAround(from, to)) return;
    restoring_ = true;
    QTextDocument* d = document();
    // The paragraphs looked at, whatever the edits below do to them.
    const auto [start, stop] = paragraphsAround(from, to);
    QTextCursor begin(d), end(d);
    begin.setPosition(start);
    end.setPosition(stop);
    auto eachBackwards = [&](const std::function<void(QTextBlock)>& f) {
        for (QTextBlock b = d->findBlock(end.position()); b.isValid() && b.position() >= begin.position();) {
            const QTextBlock before = b.previous();
            f(b);
            b = before;
        }
    };
    auto remove = [d](int at, int count) {
        QTextCursor c(d);
        c.setPosition(at);
        c.setPosition(at + count, QTextCursor::KeepAnchor);
        c.removeSelectedText();
    };
    QTextCursor step(d);
    step.joinPreviousEditBlock();
    // A mark anywhere but at the start of a later paragraph goes.
    eachBackwards([&](QTextBlock b) {
        const QString text = b.text();
        for (int i = int(text.size()) - 1; i >= 0; --i)
            if (text[i] == kMark && (i > 0 || b.position() == 0)) remove(b.position() + i, 1);
    });
    // A piece whose break would show a line the value lacks (beside an
    // empty paragraph or a line break) joins the paragraph before: its
    // break was no line break of the value.
    eachBackwards([&](QTextBlock b) {
        if (!isPiece(b)) return;
        const QString before = b.previous().text(), text = b.text();
        if (before.isEmpty() || !onTheLine(before.back()) || text.size() < 2 || !onTheLine(text[1]))
            remove(b.position() - 1, 2);
    });
    // A run longer than two pieces is cut into pieces.
    eachBackwards([&](QTextBlock b) {
        const std::vector<int> cuts = longRunCuts(b, piece_);
        for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
            QTextCursor c(d);
            c.setPosition(*it);
            c.insertBlock();
            c.insertText(QString(kMark));
        }
    });
    step.endEditBlock();
    restoring_ = false;
}

void MemoEdit::keyPressEvent(QKeyEvent* e) {
    if (isReadOnly()) {
        QPlainTextEdit::keyPressEvent(e);
        return;
    }
    // Whatever moved the cursor, typing never goes in front of a mark.
    keepCursorOffMarks();
    const QString typed = e->text();
    if (typed.contains(kMark)) {
        e->accept();
        return;
    }
    QTextDocument* d = document();
    QTextCursor cursor = textCursor();
    const bool selection = cursor.hasSelection();
    const int p = cursor.position();
    const bool printable = !typed.isEmpty() && !(e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) &&
                           std::all_of(typed.begin(), typed.end(), [](QChar ch) { return ch.isPrint(); });
    const bool backspace =
        e->key() == Qt::Key_Backspace && !(e->modifiers() & ~(Qt::ShiftModifier | Qt::GroupSwitchModifier));
    // Typed over a selection: what the removal leaves is put in order before
    // the text goes in, so that the characters typed after it are one undo
    // step with it, as in a plain editor.
    if (selection && printable) {
        QTextCursor c = cursor;
        const int at = c.selectionStart();
        QTextCursor step(d);  // where the edit starts, as for the plain editor's undo
        step.setPosition(at);
        step.beginEditBlock();
        c.removeSelectedText();
        restorePieces(at, at);
        c.insertText(typed);
        step.endEditBlock();
        setTextCursor(c);
        ensureCursorVisible();
        e->accept();
        return;
    }
    // Backspace after a piece's break and Delete before it take the character
    // of the value beyond the break.
    const bool beforeBreak = d->characterAt(p) == QChar::ParagraphSeparator && d->characterAt(p + 1) == kMark;
    if (!selection && ((backspace && p > 1 && d->characterAt(p - 1) == kMark) ||
                       (e == QKeySequence::Delete && beforeBreak))) {
        QTextCursor c(d);
        c.setPosition(backspace ? p - 2 : p + 2);
        cursor.beginEditBlock();  // undo puts the cursor back where it was
        if (backspace) c.deletePreviousChar();
        else c.deleteChar();
        cursor.endEditBlock();
        ensureCursorVisible();
        e->accept();
        return;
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
    for (const auto& del : deletions) {
        if (!e->matches(del.key)) continue;
        QTextCursor range = textCursor();
        if (del.key == QKeySequence::DeleteCompleteLine) range.movePosition(QTextCursor::StartOfBlock);
        if (!range.hasSelection() || del.whenSelected) range.movePosition(del.move, QTextCursor::KeepAnchor);
        deleteRange(range);
        e->accept();
        return;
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
    // The plain editor's own key. One it makes a single undo step of, which
    // nothing can be joined to, is made a step that can take the putting in
    // order, where it would need it.
    int from = p, to = p;
    QString inserted;
    bool single = !selection;
    if (single && backspace) {
        from = p > 0 && d->characterAt(p - 1).isLowSurrogate() && p > 1 && d->characterAt(p - 2).isHighSurrogate()
                   ? p - 2
                   : std::max(0, p - 1);
    } else if (single && e == QKeySequence::Delete) {
        QTextCursor next = cursor;
        next.movePosition(QTextCursor::NextCharacter);
        to = next.position();
    } else if (single && e == QKeySequence::InsertLineSeparator) {
        inserted = QString(QChar::LineSeparator);
    } else if (single && printable) {
        inserted = typed;
    } else {
        single = false;
    }
    if (single && (from != to || !inserted.isEmpty()) && !piecesInOrderAround(from, to, &inserted)) {
        cursor.beginEditBlock();
        QPlainTextEdit::keyPressEvent(e);
        restorePieces(from, from + int(inserted.size()));
        // What was typed goes in last once more, so that what is typed next
        // joins its undo step as in a plain editor.
        QTextCursor again = textCursor();
        const int end = again.position();
        again.setPosition(end - int(inserted.size()), QTextCursor::KeepAnchor);
        if (!inserted.isEmpty() && again.selectedText() == inserted) {
            again.removeSelectedText();
            again.insertText(inserted);
        }
        cursor.endEditBlock();
        return;
    }
    QPlainTextEdit::keyPressEvent(e);
}

void MemoEdit::inputMethodEvent(QInputMethodEvent* e) {
    if (!isReadOnly()) {
        keepCursorOffMarks();
        if (e->commitString().contains(kMark)) {
            QString commit = e->commitString();
            commit.remove(kMark);
            e->setCommitString(commit, e->replacementStart(), e->replacementLength());
        }
    }
    QPlainTextEdit::inputMethodEvent(e);
}

void MemoEdit::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly() || !source || !source->hasText()) {
        QPlainTextEdit::insertFromMimeData(source);
        return;
    }
    // Nothing to put in: a plain editor leaves even the selection.
    const QString text = plainLines(source->text());
    if (text.isEmpty()) return;
    // The editor's own cursor follows the text inserted at its place. A drop
    // calls this inside an edit of its own, so the cursor is never set here:
    // the layout is not up to date until that edit ends.
    QTextCursor c = textCursor();
    QTextCursor step(document());  // where the edit starts, as for the plain editor's undo
    step.setPosition(c.selectionStart());
    step.beginEditBlock();
    if (c.hasSelection()) {
        const int at = c.selectionStart();
        c.removeSelectedText();
        restorePieces(at, at);
    }
    // Never in front of a mark: after it is the same place in the value.
    c.setPosition(allowedPosition(c.position()));
    insertInPieces(c, text);
    step.endEditBlock();
    // The cursor goes after the text and takes its place on the line anew
    // (Up and Down start from it), as the plain editor's does; within a
    // drop, once the drop has ended.
    if (dropping_) dropped_ = c;
    else setTextCursor(c);
}

void MemoEdit::dropEvent(QDropEvent* e) {
    dropping_ = true;
    dropped_ = QTextCursor();
    QPlainTextEdit::dropEvent(e);
    dropping_ = false;
    if (dropped_.isNull()) return;
    QTextCursor c = dropped_;
    dropped_ = QTextCursor();
    c.setVerticalMovementX(-1);
    setTextCursor(c);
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
