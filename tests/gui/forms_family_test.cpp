// The certificate form family: controls by name and in declared order,
// clear, collect and load, memos, show height and the mouse wheel.
#include <QAbstractTextDocumentLayout>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QWheelEvent>
#include <QTabWidget>
#include <QTextBlock>
#include <QTextLayout>

#include <algorithm>
#include <cstring>
#include <set>

#include "forms/FormTables.h"
#include "forms/JpegImage.h"
#include "forms_support.h"

using namespace formstest;
using forms::TFWelBase;

namespace {

struct FormCase {
    const char* name;
    int dataControls;
};

class FamilyTest : public FormsTest {
protected:
    // Maps 1, 2 and 3 to the fixture's w1, w2 and w3 through their common base, so one test body
    // runs over all three forms; any other n also gives w3.
    TFWelBase* form(int n) { return n == 1 ? static_cast<TFWelBase*>(w1.get()) : n == 2 ? static_cast<TFWelBase*>(w2.get()) : w3.get(); }
};

// A control counts as data when its name contains one of these three parts anywhere; a
// `_DATA_LABEL` name matches none of them, so labels are left out, as they are from the rows
// collect produces.
bool isData(const char* name) {
    return std::strstr(name, "_DATA_EDIT") || std::strstr(name, "_DATA_COMBOBOX") || std::strstr(name, "_DATA_MEMO");
}

// `length` letters without a blank, of uneven widths.
QString unbrokenRun(int length) {
    // There is no blank among these 36 letters, so the run offers no word break. The index (i * 7
    // + i / 5) % 36 varies widths and repeats the same way on every call: i = 1 gives 7, and i = 5
    // gives (35 + 1) % 36 = 0.
    static const QString letters = U("abcdefghijklmnoprstuwyząćęłńóśźżWMil");
    // The string is sized once and then every position is overwritten, so no character of the
    // filler stays.
    QString s(length, QLatin1Char('a'));
    for (int i = 0; i < length; ++i) s[i] = letters[(i * 7 + i / 5) % letters.size()];
    return s;
}

// The lines a shown memo has laid out, as shownLines() reports them.
QStringList laidOutLines(forms::MemoEdit* memo) {
    QStringList shown;
    for (QTextBlock b = memo->document()->begin(); b.isValid(); b = b.next()) {
        // Asking for the block's rectangle makes the document layout lay the block out, so
        // `b.layout()` below holds its lines.
        memo->document()->documentLayout()->blockBoundingRect(b);
        QTextLayout* layout = b.layout();
        for (int i = 0; i < layout->lineCount(); ++i) {
            QTextLine line = layout->lineAt(i);
            // Each visual line is cut from its block's text by its start and length, so one block
            // gives as many entries as it has wrapped lines.
            QString part = b.text().mid(line.textStart(), line.textLength());
            part.remove(QChar(forms::MemoEdit::kPieceMark));  // takes no room: no character shown
            // Every line but the block's last drops its trailing blanks. A wrapped line keeps the
            // blank it broke at, so "Podstawy przedsiębiorczości i " is reported as "Podstawy
            // przedsiębiorczości i". The last line keeps blanks as typed.
            if (i + 1 < layout->lineCount())
                while (part.endsWith(' ')) part.chop(1);
            shown << part;
        }
    }
    return shown;
}

}  // namespace

TEST_F(FamilyTest, EveryTableControlIsFoundByNameInAnyCaseAndInDeclaredOrder) {
    for (int n = 1; n <= 3; ++n) {
        TFWelBase* f = form(n);
        const forms::FormDef& def = f->formDef();
        // The registry walks the table's controls in the table's order.
        int pos = -1;
        for (std::size_t i = 0; i < def.controlCount; ++i) {
            const forms::ControlDef& c = def.controls[i];
            QString name = QString::fromLatin1(c.name);
            // Finding a control by its lower-case and by its upper-case name must give the same
            // widget.
            QWidget* w = f->findComponent(name.toLower());
            ASSERT_NE(w, nullptr) << c.name;
            EXPECT_EQ(w, f->findComponent(name.toUpper())) << c.name;
            int at = -1;
            // A linear search for the widget's registry index. If the widget is not registered,
            // `at` stays -1 and the check below fails.
            for (int k = 0; k < f->componentCount(); ++k)
                if (f->component(k) == w) at = k;
            EXPECT_GT(at, pos) << c.name;
            pos = at;
            EXPECT_EQ(w->isEnabled(), c.enabled) << c.name;
            // The registry reports the name as the table declares it, not in the case used to find
            // it.
            EXPECT_EQ(f->componentName(at), name);
        }
        EXPECT_EQ(f->findComponent(QStringLiteral("ZMIENNA_Nieznane_STR1_DATA_EDIT")), nullptr);
        // Frame widgets that are not in the controls table are registered too.
        for (const char* frame : {"Panel1", "OKButton", "CancelButton", "WczytajSzablonDanychSzkolyButton",
                                  "PageControl1", "TabSheet1", "ScrollBox1", "ImageSide1"})
            EXPECT_NE(f->findComponent(QString::fromLatin1(frame)), nullptr) << frame;
        // Only forms 1 and 2 have a second scroll box.
        EXPECT_EQ(f->findComponent(QStringLiteral("ScrollBox2")) != nullptr, n != 3);
    }
}

TEST_F(FamilyTest, CollectGivesOneRowPerDataControlInDeclaredOrder) {
    // The id each collected row must carry and the number of data controls in each form's table.
    const FormCase cases[] = {{"WELMINENIE 1", 104}, {"WELMINENIE 2", 85}, {"WELMINENIE 3", 13}};
    for (int n = 1; n <= 3; ++n) {
        TFWelBase* f = form(n);
        // Clearing first makes every collected value empty, so the loop below can expect "" for
        // all of them.
        f->vFunClearForm();
        RecordList<structDataRow> rows;
        // A row already in the list shows that collecting appends to the list rather than
        // replacing it.
        rows.push_back(row("DANE UCZNIA", "Imie_DATA_EDIT", "kept"));
        EXPECT_TRUE(f->bFunFormToList(&rows));
        ASSERT_EQ(int(rows.size()), 1 + cases[n - 1].dataControls) << n;
        EXPECT_EQ(rows[0]->value, "kept");  // the list is not emptied first
        // k starts at 1 to skip the kept row. The walk then pairs each data control in table order
        // with the next row.
        std::size_t k = 1;
        const forms::FormDef& def = f->formDef();
        for (std::size_t i = 0; i < def.controlCount; ++i) {
            if (!isData(def.controls[i].name)) continue;
            EXPECT_EQ(rows[k]->id, cases[n - 1].name);
            EXPECT_EQ(rows[k]->comp_name, def.controls[i].name);
            EXPECT_EQ(rows[k]->value, "") << def.controls[i].name;
            ++k;
        }
    }
}

TEST_F(FamilyTest, ClearEmptiesDataControlsOnlyAndTheInitialTextGoes) {
    // A data edit can start with text from the table; clearing removes that as well.
    EXPECT_EQ(w1->text("ZMIENNA_MENiS_STR1_DATA_EDIT"), "MEN-III/I");
    w1->setText("ZMIENNA_Lp3_STR2_DATA_EDIT", "3");
    w2->setText("ZMIENNA_Lp3_STR2_DATA_MEMO", "a\r\nb");
    w1->vFunClearForm();
    w2->vFunClearForm();
    EXPECT_EQ(w1->text("ZMIENNA_MENiS_STR1_DATA_EDIT"), "");
    EXPECT_EQ(w1->text("ZMIENNA_Lp3_STR2_DATA_EDIT"), "");
    EXPECT_EQ(w2->text("ZMIENNA_Lp3_STR2_DATA_MEMO"), "");
    // The label keeps its text, and so does Memo5, whose name has no `_DATA_` part.
    EXPECT_EQ(w1->text("STALY_Pan_STR1_DATA_LABEL"), "Pan");
    EXPECT_EQ(w2->text("Memo5"), "Razem:");
}

TEST_F(FamilyTest, LoadSetsByNameSkipsForeignRowsAndLaterRowsWin) {
    RecordList<structDataRow> rows;
    rows.push_back(row("WELMINENIE 3", "zmienna_nr_STR1_DATA_EDIT", "12"));            // name in any case
    rows.push_back(row("WELMINENIE 3", "ZMIENNA_Rok_STR1_data_edit", "no data part")); // the part in capitals
    rows.push_back(row("WELMINENIE 1", "ZMIENNA_Rok_STR1_DATA_EDIT", "other form"));   // foreign id
    rows.push_back(row("welminenie 3", "ZMIENNA_Rok_STR1_DATA_EDIT", "case of id"));   // id byte for byte
    rows.push_back(row("WELMINENIE 3 ", "ZMIENNA_Rok_STR1_DATA_EDIT", "no trimming"));
    rows.push_back(row("WELMINENIE 3", "ZMIENNA_Gone_STR1_DATA_EDIT", "unknown"));
    rows.push_back(row("WELMINENIE 3", "STALY_Nr_STR1_DATA_LABEL", "a label"));
    rows.push_back(row("WELMINENIE 3", "ZMIENNA_Miejscowosc_STR1_DATA_EDIT", "Łódź"));
    rows.push_back(row("WELMINENIE 3", "ZMIENNA_Miejscowosc_STR1_DATA_EDIT", "Kraków"));
    // Text typed before the load. None of the Rok rows below matches, yet the field ends empty, so
    // loading leaves no earlier value in a data edit.
    w3->setText("ZMIENNA_Rok_STR1_DATA_EDIT", "typed");
    w3->vFunListToForm(&rows);
    EXPECT_EQ(w3->text("ZMIENNA_Nr_STR1_DATA_EDIT"), "12");
    EXPECT_EQ(w3->text("ZMIENNA_Rok_STR1_DATA_EDIT"), "");
    // A row naming a label is not applied: the label keeps its table text.
    EXPECT_EQ(w3->text("STALY_Nr_STR1_DATA_LABEL"), "Nr");
    // Two rows for the same control are applied in list order, so "Kraków" replaces "Łódź".
    EXPECT_EQ(w3->text("ZMIENNA_Miejscowosc_STR1_DATA_EDIT"), U("Kraków"));
    EXPECT_EQ(rows.size(), 9u);  // the list passes through unchanged
}

TEST_F(FamilyTest, TextsLongerThanTheOldRecordFieldsAreKeptWhole) {
    QString longText(3000, QLatin1Char('x'));
    w1->setText("ZMIENNA_NazwaZajec1_STR2_DATA_EDIT", longText);
    RecordList<structDataRow> rows;
    // The collected row holds all 3000 characters, and loading it back restores them unchanged.
    w1->bFunFormToList(&rows);
    w1->vFunListToForm(&rows);
    EXPECT_EQ(w1->text("ZMIENNA_NazwaZajec1_STR2_DATA_EDIT"), longText);
}

TEST_F(FamilyTest, MemoValueIsItsLinesJoinedByCrLf) {
    RecordList<structDataRow> rows;
    // A CRLF-separated value becomes one memo line per part, and collecting joins the lines with
    // CRLF again.
    rows.push_back(row("WELMINENIE 2", "ZMIENNA_NazwaPrzedmiotu3_STR2_DATA_MEMO", "a\r\nb\r\nc"));
    w2->vFunListToForm(&rows);
    EXPECT_EQ(w2->memoLines("ZMIENNA_NazwaPrzedmiotu3_STR2_DATA_MEMO"), QStringList({"a", "b", "c"}));
    RecordList<structDataRow> out;
    w2->bFunFormToList(&out);
    bool found = false;
    for (const auto& r : out)
        if (r->comp_name == "ZMIENNA_NazwaPrzedmiotu3_STR2_DATA_MEMO") {
            EXPECT_EQ(r->value, "a\r\nb\r\nc");
            found = true;
        }
    EXPECT_TRUE(found);
}

TEST_F(FamilyTest, MemoReportsTheLinesItShowsAfterWrappingOnANeverShownForm) {
    // The form has never been shown, so memoLines must wrap at the memo's width without a shown
    // layout.
    ASSERT_FALSE(w2->isVisible());
    const QString name = QStringLiteral("ZMIENNA_NazwaPrzedmiotu1_STR2_DATA_MEMO");  // 188 pixels wide
    struct Case {
        const char* text;
        QStringList lines;
    } cases[] = {
        {"", {}},
        {"Matematyka", {"Matematyka"}},
        {"Podstawy przedsiębiorczości i zarządzania", {"Podstawy przedsiębiorczości i", "zarządzania"}},
        {"BHP\r\n\r\nPrawo pracy", {"BHP", "", "Prawo pracy"}},
    };
    for (const Case& c : cases) {
        w2->setText(name, U(c.text));
        QStringList expected;
        // Each expected line goes through U, like the text set above, so lines with Polish letters
        // compare as QStrings.
        for (const QString& l : c.lines) expected << U(l.toUtf8().constData());
        // An empty text gives no lines, not one empty line. A blank between two CRLFs gives an
        // empty line, and a wrap at a blank drops that blank.
        EXPECT_EQ(w2->memoLines(name), expected) << c.text;
    }
    // A word longer than the memo is broken inside the word; nothing is lost.
    w2->setText(name, QString(80, QLatin1Char('W')));
    QStringList lines = w2->memoLines(name);
    EXPECT_GT(lines.size(), 1);
    // Joining the pieces gives exactly the 80 letters, so no character is lost or repeated at a
    // break.
    EXPECT_EQ(lines.join(QString()), QString(80, QLatin1Char('W')));
}

TEST_F(FamilyTest, ShownHeightFollowsTheScreenAndTheWheelMovesEveryPage) {
    w1->show();
    // The whole window, its frame included, is the screen's free height less 50.
    int screenHeight = w1->screen()->availableGeometry().height();
    EXPECT_EQ(w1->frameGeometry().height(), screenHeight - 50);
    // A delta of -120 moves both pages down by 120. The following +240 would bring them to 120 -
    // 240 = -120, which is clamped at the top, 0.
    w1->FormMouseWheel(-120);
    EXPECT_EQ(w1->ScrollBox1->verticalScrollBar()->value(), 120);
    EXPECT_EQ(w1->ScrollBox2->verticalScrollBar()->value(), 120);
    w1->FormMouseWheel(240);
    EXPECT_EQ(w1->ScrollBox1->verticalScrollBar()->value(), 0);
    EXPECT_EQ(w1->ScrollBox2->verticalScrollBar()->value(), 0);
    w1->hide();
}

TEST_F(FamilyTest, OkClosesOnlyWhenTheLearnerWasStoredAndCancelKeepsTheTexts) {
    w3->show();
    w3->setText("ZMIENNA_Nr_STR1_DATA_EDIT", "7");
    // With the save failing, OK still calls the save once but the form stays open.
    saveResult = false;
    w3->OKButtonClick();
    EXPECT_EQ(saves, 1);
    EXPECT_TRUE(w3->isVisible());
    saveResult = true;
    w3->OKButtonClick();
    EXPECT_EQ(saves, 2);
    EXPECT_FALSE(w3->isVisible());
    // Cancel hides the form without clearing what was typed.
    w3->show();
    w3->CancelButtonClick();
    EXPECT_FALSE(w3->isVisible());
    EXPECT_EQ(w3->text("ZMIENNA_Nr_STR1_DATA_EDIT"), "7");

    // A learner number that cannot name a table (loaded from a file) is refused here too.
    ucz->NumerPesel_DATA_EDIT->setText("12 34");
    w3->show();
    w3->OKButtonClick();
    // No save is attempted; instead a single dialog is shown.
    EXPECT_EQ(saves, 2);
    EXPECT_TRUE(w3->isVisible());
    ASSERT_EQ(dialogs.shown.size(), 1u);
    EXPECT_EQ(dialogs.shown[0].caption, L"Brak danych");
}

TEST_F(FamilyTest, ShippedCalibrationPutsEachTextWhereItsControlLies) {
    installShippedCalibration();
    for (int n = 1; n <= 3; ++n) {
        TFWelBase* f = form(n);
        const forms::FormDef& def = f->formDef();
        RecordList<structCalibData> entries;
        // The calibration section for form n is "Wel" followed by the number, e.g. "Wel1".
        ASSERT_TRUE(fn.bFunCalibLoadData(fn.strFunGetCalibFilePath(false), "Wel" + std::to_string(n), &entries));
        std::set<std::string> named;
        for (const auto& e : entries) {
            std::string control = e->name;
            // A memo's calibration name carries two more characters than the control name; cutting
            // them off gives the control. Several entries may then name one control, and the set
            // counts it once.
            if (control.find("_DATA_MEMO") != std::string::npos) control.resize(control.size() - 2);
            named.insert(control);
            const forms::ControlDef* c = nullptr;
            for (std::size_t i = 0; i < def.controlCount; ++i)
                if (control == def.controls[i].name) c = &def.controls[i];
            ASSERT_NE(c, nullptr) << e->name;
            ASSERT_NE(f->findComponent(QString::fromStdString(control)), nullptr) << control;
            // Control pixel positions on page c->page (1-based) are scaled into calibration units.
            // A control at x = 100 on a 717-pixel-wide page gives 100 × 885 / 717 ≈ 123.4, so x1
            // must lie within 1 of that.
            const double sx = 885.0 / def.pictureWidth[c->page - 1], sy = 1314.0 / def.pictureHeight[c->page - 1];
            EXPECT_NEAR(e->x1, c->x * sx, 1.0) << e->name;
            // The printed box starts at the control's left edge, reaches at least its right edge,
            // and lies vertically within it, with one unit of slack at the bottom.
            EXPECT_GE(e->x2, int((c->x + c->w) * sx)) << e->name;
            EXPECT_GE(e->y1, int(c->y * sy)) << e->name;
            EXPECT_LE(e->y2, int((c->y + c->h) * sy) + 1) << e->name;
        }
        // Every data control has its entry; the fixed texts are on the blank already.
        for (std::size_t i = 0; i < def.controlCount; ++i)
            if (std::strstr(def.controls[i].name, "_DATA_")) {
                // Labels whose names contain `_DATA_` must have no entry; every other `_DATA_`
                // control needs exactly one name in the set.
                const bool fixed = def.controls[i].kind == forms::Kind::Label;
                EXPECT_EQ(named.count(def.controls[i].name), fixed ? 0u : 1u) << def.controls[i].name;
            }
    }
}

TEST_F(FamilyTest, PagePicturesComeFromTheJpegBlanksAndTheWheelMovesBothPages) {
    // Expected picture sizes per form and page. The loop reads only as many pages as each form's
    // pageCount.
    const QSize sizes[3][2] = {{{717, 1053}, {717, 1053}}, {{717, 1052}, {782, 1150}}, {{717, 1052}, {}}};
    for (int n = 1; n <= 3; ++n) {
        TFWelBase* f = form(n);
        for (int page = 1; page <= f->formDef().pageCount; ++page) {
            // Page 1's picture sits in ImageSide1 and page 2's in Image1.
            QLabel* image = page == 1 ? f->ImageSide1 : f->Image1;
            QImage img = image->pixmap().toImage();
            EXPECT_EQ(img.size(), sizes[n - 1][page - 1]) << n << "/" << page;
            // A drawn blank, not the white sheet shown when the file is missing.
            EXPECT_NE(img.pixelColor(14, 300), QColor(Qt::white)) << n << "/" << page;
        }
    }
    // A missing file and a file that is not a readable picture both give a null image.
    EXPECT_TRUE(forms::loadJpeg(home.path("missing.jpg")).isNull());
    testenv::writeFile(home.path("broken.jpg"), "\xFF\xD8 not a picture");
    EXPECT_TRUE(forms::loadJpeg(home.path("broken.jpg")).isNull());

    // A wheel turn over page 1 moves page 2 as well.
    w1->show();
    QWidget* viewport = w1->ScrollBox1->viewport();
    // A real wheel event at (50, 50) in page 1's viewport; its global position is derived from the
    // same point.
    QWheelEvent wheel(QPointF(50, 50), viewport->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(viewport, &wheel);
    EXPECT_EQ(w1->ScrollBox1->verticalScrollBar()->value(), 120);
    // Page 2's scroll bar follows the one the wheel turned.
    EXPECT_EQ(w1->ScrollBox2->verticalScrollBar()->value(), 120);
}

TEST_F(FamilyTest, ReportedMemoLinesAreTheLinesTheShownMemoLaysOut) {
    w2->show();
    // Showing the second tab and processing events lets the memos on it be laid out before their
    // lines are compared.
    w2->PageControl1->setCurrentIndex(1);
    QApplication::processEvents();
    const char* texts[] = {"Technologia gastronomiczna z towaroznawstwem i elementami dietetyki",
                           "Wychowanie fizyczne\r\nJęzyk obcy zawodowy w gastronomii", "Ćwiczenia"};
    for (const char* t : texts) {
        // Two memos of different widths wrap the same texts differently.
        for (const char* name : {"ZMIENNA_NazwaPrzedmiotu4_STR2_DATA_MEMO", "ZMIENNA_Lp4_STR2_DATA_MEMO"}) {
            auto* memo = qobject_cast<forms::MemoEdit*>(w2->findComponent(QString::fromLatin1(name)));
            ASSERT_NE(memo, nullptr);
            memo->setValue(U(t));
            QApplication::processEvents();
            // The lines the memo reports must equal the ones its document layout actually
            // produced.
            EXPECT_EQ(memo->shownLines(), laidOutLines(memo)) << t << " in " << name;
        }
    }
    w2->hide();
}

// A run without a blank longer than kUnbrokenRun is shown from a new line
// every kUnbrokenRun characters; what comes before the first such line is
// laid out as before, and the value keeps the text whole.
TEST_F(FamilyTest, AnUnbrokenRunIsShownInPiecesOfBoundedLengthAndKeptWhole) {
    constexpr int piece = 8192;  // the memo's kUnbrokenRun
    w2->show();
    w2->PageControl1->setCurrentIndex(1);
    auto* memo = qobject_cast<forms::MemoEdit*>(w2->findComponent(QStringLiteral("ZMIENNA_NazwaPrzedmiotu1_STR2_DATA_MEMO")));
    ASSERT_NE(memo, nullptr);
    // 3 × 8192 + 100 = 24676 characters, so the cut points 8192, 16384 and 24576 all fall inside
    // the run.
    const QString run = unbrokenRun(3 * piece + 100);
    struct Case {
        QString before, after;  // text around the run on its line
    } cases[] = {{"", ""}, {U("Język polski "), U(" z literaturą")}, {U("BHP\r\n"), U("\r\nPrawo pracy")}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.before.toStdString());
        const QString text = c.before + run + c.after;
        memo->setValue(text);
        QApplication::processEvents();
        EXPECT_EQ(memo->value(), text);
        const QStringList lines = memo->shownLines();
        EXPECT_EQ(lines, laidOutLines(memo));
        // Where the shown lines of the run end, counted from the run's start.
        QStringList runLines = lines;
        while (!runLines.isEmpty() && !run.startsWith(runLines.front())) runLines.pop_front();
        std::vector<int> ends;
        int at = 0;
        // Running sums of line lengths give each line's end offset from the run's start; lines of
        // 5000 and 3192 characters give 5000 and 8192.
        for (const QString& l : runLines) ends.push_back(at += int(l.size()));
        for (int cut : {piece, 2 * piece, 3 * piece})
            EXPECT_NE(std::find(ends.begin(), ends.end(), cut), ends.end()) << "no line ends at " << cut;
        // The joined lines may carry text after the run on its last line, so only a prefix match
        // is required.
        EXPECT_TRUE(runLines.join(QString()).startsWith(run));
        // The run's first kUnbrokenRun characters are laid out as when nothing follows them.
        memo->setValue(c.before + run.left(piece));
        const QStringList head = memo->shownLines();
        EXPECT_EQ(lines.mid(0, head.size()), head);
    }
    w2->hide();
}
