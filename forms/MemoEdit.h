// The multi-line field of the forms: a small editor whose value is its text
// exactly as the user sees it.
//
// What it promises:
// - value() is the shown text with its line breaks as CR LF, the same text a
//   plain editor would hold after the same keys: typing, Backspace, Delete,
//   Enter with or without a selection, cut, copy and paste (keys, context
//   menu, drag and drop), undo and redo, in any order.
// - setValue() shows a text; an untouched memo's value() is that text again,
//   every character kept (a no-break space too), apart from line breaks: a
//   lone CR or LF is shown as a line break and given back as CR LF.
// - shownLines() gives the lines as the memo shows them, wrapped lines
//   counted, also when the memo was never shown.
//
// A run of more than kUnbrokenRun characters without a blank is shown in
// pieces of about that length, each beginning a line of its own: laid out
// whole, such a run takes time growing with the square of its length. A
// piece is a paragraph that begins with kPieceMark, a character of the
// memo's own that takes no room on the screen. The mark lives in the text,
// so undo and redo bring it back with the text around it; the value, the
// clipboard and a drag never carry it, and what is pasted or dropped loses
// any. The cursor never rests just before a mark, and Backspace and Delete
// step over the break of a piece as if it were not there. An edit that joins
// runs past two pieces cuts them again, in the same step for undo. A run
// that long is cut inside itself at the memo's width in any case: the pieces
// move line ends only past its first kUnbrokenRun characters, far more lines
// than the blank prints of a memo.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QStringList>

namespace forms {

class MemoEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kUnbrokenRun = 8192;
    // WORD JOINER: invisible, no break opportunity, never in a Windows-1250 text.
    static constexpr char16_t kPieceMark = 0x2060;

    explicit MemoEdit(QWidget* parent = nullptr);
    QString value() const;
    void setValue(const QString& crlfText);
    // The first `limit` lines shown (all of them when limit is negative); only
    // as much of the text is laid out as those lines need.
    QStringList shownLines(int limit = -1) const;
    // Width the text is laid out in, in pixels.
    qreal layoutWidth() const;

    // Where a place between two characters of the value (LF counted as one)
    // is in the document: just after any piece break there. And back.
    int documentPosition(int valuePosition) const;
    int valuePosition(int documentPosition) const;

protected:
    void keyPressEvent(QKeyEvent* e) override;
    void contextMenuEvent(QContextMenuEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;

private:
    // The document's text from `from` to `to` as the value has it (LF between lines).
    QString valueText(int from, int to) const;
    // The first document position from `position` on that is not just before
    // a mark: the same place in the value.
    int allowedPosition(int position) const;
    void keepCursorOffMarks();
    // Right after a piece's mark: a step back in the value starts from the
    // end of the line before, so that it goes over a character.
    void leavePieceStart(bool keepAnchor);
    // At the end of a line a piece follows: a step forward starts after its mark.
    void enterNextPiece(bool keepAnchor);
    // Backspace and Delete without a selection: the character before or
    // after the cursor in the value, past any piece break.
    void deleteBackward();
    void deleteForward();
    // A word or line deletion: Qt's range, without a piece's mark alone.
    void deleteRange(QTextCursor range);
    // Inserts a plain text at the cursor, long runs in pieces.
    void insertInPieces(QTextCursor& cursor, const QString& text);
    // The editor's paragraph, when one of its runs has grown past two pieces
    // (pieces joined, a long paste), is cut into pieces again; the editor
    // keeps its place in the text.
    void cutLongRuns(QTextCursor& editor);
    // The same after an edit, as part of that edit for undo.
    void keepPiecesShort(int position);
};

}  // namespace forms
