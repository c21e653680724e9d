// The multi-line field of the forms: a small editor whose value is its text
// exactly as the user sees it.
//
// What it promises:
// - value() is the shown text with its line breaks as CR LF, the same text a
//   plain editor would hold after the same keys, clicks, menu commands,
//   pastes, drops, input-method commits, undos and redos, in any order, with
//   the same undo and redo steps.
// - setValue() shows a text; an untouched memo's value() is that text again,
//   every character kept (a no-break space too), apart from line breaks: a
//   lone CR or LF is shown as a line break and given back as CR LF.
// - shownLines() gives the lines as the memo shows them, wrapped lines
//   counted, also when the memo was never shown; no line the value lacks.
//
// A run of more than pieceLength() (kUnbrokenRun) characters without a
// blank is shown in pieces of about that length, each beginning a line of
// its own: laid out whole, such a run takes time growing with the square of
// its length. A piece is a paragraph that begins with kPieceMark, a
// character of the memo's own that takes no room on the screen. The mark
// lives in the text, so undo and redo bring it back with the text around it;
// the value, the clipboard and a drag never carry it, and what is pasted,
// dropped or committed by an input method loses any.
//
// The pieces are kept in order by the memo's state, not by each way of
// editing: whenever the text changes, the paragraphs around the change are
// put in order again within the same undo step (a piece's break stands
// between two characters of one line, never beside an empty paragraph or a
// line break, so it shows no line the value lacks; no paragraph holds a run
// longer than two pieces; a mark nowhere else). Every state undo and redo
// can reach is thus in order already, and they make no edit of their own.
// The cursor and the anchor never rest just before a mark, and a selection
// of nothing but a piece's break is no selection. Every key away from a
// piece's break is the plain editor's own. One that would take the break
// for a character (Backspace after it, Delete before it) takes the
// character of the value beyond it; a key next to a break is an undo step
// of its own; a word deletion, and a double or triple click, may stop at it.
#pragma once

#include <QPlainTextEdit>
#include <QString>
#include <QStringList>
#include <QTextCursor>

#include <utility>

namespace forms {

class MemoEdit : public QPlainTextEdit {
    Q_OBJECT
public:
    static constexpr int kUnbrokenRun = 8192;
    // WORD JOINER: invisible, no break opportunity, never in a Windows-1250 text.
    static constexpr char16_t kPieceMark = 0x2060;

    // pieceLength: kUnbrokenRun, or less where a test would lay out fewer characters.
    explicit MemoEdit(QWidget* parent = nullptr, int pieceLength = kUnbrokenRun);
    int pieceLength() const { return piece_; }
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
    void inputMethodEvent(QInputMethodEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;
    void dropEvent(QDropEvent* e) override;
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
    // A word or line deletion: Qt's range, without a piece's mark alone.
    void deleteRange(QTextCursor range);
    // Inserts a plain text at the cursor, long runs in pieces.
    void insertInPieces(QTextCursor& cursor, const QString& text);

    // Where the paragraphs from the one before `from` to the one after `to` start and end.
    std::pair<int, int> paragraphsAround(int from, int to) const;
    // Whether the pieces of those paragraphs are in order, with the document's
    // [from, to) replaced by `replacing` where one is given.
    bool piecesInOrderAround(int from, int to, const QString* replacing = nullptr) const;
    // Puts the pieces around [from, to] in order, joined to the last undo
    // step. It never sets the cursor: it may run inside an edit.
    void restorePieces(int from, int to);
    // The same for what changed since the last time (the document's signals).
    void restoreChanged();
    void noteChange(int from, int added);

    const int piece_;
    QTextCursor changedFrom_, changedTo_;  // follow later edits
    bool changed_ = false;
    bool restoring_ = false;
    bool loading_ = false;
    bool dropping_ = false;
    QTextCursor dropped_;  // after the text a drop put in
};

}  // namespace forms
