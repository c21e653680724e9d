// Drawing of one field, a dotted line and a frame, checked by where the ink
// lands on the page played at 1:1 (tolerance 2 units).
#include <QFontMetrics>

#include "render_support.h"

namespace {

using namespace rendertest;

class FieldTest : public RenderTest {};

QFontMetrics metrics(int points, const char* face = "Arial") {
    QFont f(QString::fromLatin1(face));
    f.setPixelSize(qRound(points * 96.0 / 72.0));
    return QFontMetrics(f);
}

TEST_F(FieldTest, TextCellEndsAQuarterOfThePointSizeAboveTheBottomWhateverY1Says) {
    const struct {
        int points;
        int lift;
    } cases[] = {{7, 1}, {10, 2}, {11, 2}, {14, 3}};
    for (const auto& c : cases) {
        QImage first;
        for (int y1 : {0, 380, 395}) {
            QImage img = field("H", entry("ZMIENNA_A_STR1_DATA_EDIT", 100, y1, 400, 400, c.points));
            QRect box = inkBox(img);
            ASSERT_FALSE(box.isNull()) << c.points;
            // "H" stands on the base line: the cell's bottom less the descent.
            const int baseline = 400 - c.lift - metrics(c.points).descent();
            EXPECT_NEAR(box.bottom() + 1, baseline, 2) << c.points << " pt, y1 " << y1;
            EXPECT_NEAR(box.left(), 100, 2) << c.points;
            if (first.isNull()) first = img;
            else EXPECT_EQ(img, first) << "y1 moved the text: " << c.points << " pt, y1 " << y1;
        }
    }
}

TEST_F(FieldTest, AlignmentValuesPlaceTheText) {
    enum Where { Left, Centre, Right };
    const struct {
        int align;
        const char* text;
        Where where;
    } cases[] = {{0, "Abc", Left},          {1, "Abc", Centre},  {2, "Abc", Right},
                 {3, "A b c d", Left},      {4, "Abc", Centre},  {-1, "Abc", Centre},
                 {99, "Abc", Centre}};
    for (const auto& c : cases) {
        QImage img = field(c.text, entry("ZMIENNA_A_STR1_DATA_EDIT", 200, 380, 500, 400, 12, c.align));
        QRect box = inkBox(img);
        ASSERT_FALSE(box.isNull()) << c.align;
        const int w = metrics(12).horizontalAdvance(QString::fromLatin1(c.text));
        switch (c.where) {
        case Left: EXPECT_NEAR(box.left(), 200, 2) << c.align; break;
        case Centre: EXPECT_NEAR((box.left() + box.right()) / 2, 350, 3) << c.align << " w " << w; break;
        case Right: EXPECT_NEAR(box.right() + 1, 500, 2) << c.align; break;
        }
    }
}

TEST_F(FieldTest, OverflowIsCutAtTheBoxOnlyWithTheClippingOption) {
    const std::string wide = "WWWWWWWWWWWWWWWWWWWW";
    const struct {
        int align;
        bool runsLeft, runsRight;
    } cases[] = {{0, false, true}, {1, true, true}, {2, true, false}};
    for (bool clip : {false, true}) {
        options(clip, false, false);
        for (const auto& c : cases) {
            QRect box = inkBox(field(wide, entry("ZMIENNA_A_STR1_DATA_EDIT", 300, 380, 400, 400, 12, c.align)));
            ASSERT_FALSE(box.isNull());
            if (clip) {
                EXPECT_GE(box.left(), 300) << c.align;
                EXPECT_LE(box.right(), 399) << c.align;
            } else {
                EXPECT_EQ(box.left() < 298, c.runsLeft) << c.align;
                EXPECT_EQ(box.right() > 401, c.runsRight) << c.align;
            }
        }
        // A two-line label: the second line lies below y2 and is cut with the option.
        QRect two = inkBox(field("AAA\r\nBBB", entry("STALY_A_STR1_DATA_LABEL", 300, 380, 600, 400, 12)));
        if (clip) EXPECT_LE(two.bottom(), 399);
        else EXPECT_GT(two.bottom(), 405);
    }
}

TEST_F(FieldTest, JustifiedTextSpreadsFromFiveSpaces) {
    options(true, false, false);  // justification never consults the clipping option
    const int x1 = 100, x2 = 600;
    const struct {
        const char* text;
        int firstInk;   // -1: not checked
        int lastInkEnd; // -1: must end well left of x2
        bool beyondX2;  // runs past x2
    } cases[] = {
        {"aa bb cc dd ee ff", x1, x2, false},                  // five spaces: pinned both sides
        {"aa  bb cc dd ee", x1, x2, false},                    // a double space is an empty word
        {"aa bb cc dd ee ", x1, -1, false},                    // trailing space: nothing pinned
        {"Wwwwwwwwwwwwwwwwwwwwwwww Wwwwwwwwwwwwwwwwwwwwwwwww Www Www Www", x1, -1, true},  // four spaces: left, uncut
    };
    for (const auto& c : cases) {
        QRect box = inkBox(field(c.text, entry("ZMIENNA_A_STR1_DATA_EDIT", x1, 380, x2, 400, 12, 3)));
        ASSERT_FALSE(box.isNull()) << c.text;
        EXPECT_NEAR(box.left(), c.firstInk, 2) << c.text;
        if (c.lastInkEnd >= 0) {
            EXPECT_NEAR(box.right() + 1, c.lastInkEnd, 2) << c.text;
        } else if (c.beyondX2) {
            EXPECT_GT(box.right(), x2 + 2) << c.text;
        } else {
            EXPECT_LT(box.right(), x2 - 20) << c.text;
        }
    }
    // Wider than the box: a negative gap, the last word still ends at x2.
    QRect over = inkBox(field("a a a a a WWWWWWWW", entry("ZMIENNA_A_STR1_DATA_EDIT", x1, 380, 160, 400, 12, 3)));
    EXPECT_NEAR(over.right() + 1, 160, 2);
    EXPECT_LT(over.left(), x1 - 10) << "the words overlap leftwards";
}

TEST_F(FieldTest, EmptyFieldDashFollowsTheOptions) {
    const struct {
        bool strike, withoutDots;
        int dashY;  // 0: no ink
    } cases[] = {{false, false, 0}, {false, true, 0}, {true, false, 390}, {true, true, 385}};
    for (const auto& c : cases) {
        options(false, c.strike, c.withoutDots);
        QRect box = inkBox(field("", entry("ZMIENNA_A_STR1_DATA_EDIT", 100, 370, 300, 400)));
        if (!c.dashY) {
            EXPECT_TRUE(box.isNull()) << c.strike << c.withoutDots;
            continue;
        }
        ASSERT_FALSE(box.isNull());
        EXPECT_NEAR(box.top(), c.dashY, 1);
        EXPECT_LE(box.height(), 2);
        EXPECT_NEAR(box.left(), 100, 1);
        EXPECT_NEAR(box.right(), 299, 1);
        // One blank is a text, not an empty field: no dash.
        EXPECT_TRUE(inkBox(field(" ", entry("ZMIENNA_A_STR1_DATA_EDIT", 100, 370, 300, 400))).isNull());
    }
}

TEST_F(FieldTest, AmpersandAndLettersOutsideTheCodePage) {
    QImage amp = field("A & B", entry("ZMIENNA_A_STR1_DATA_EDIT", 100, 380, 400, 400, 12));
    QImage none = field("A  B", entry("ZMIENNA_A_STR1_DATA_EDIT", 100, 380, 400, 400, 12));
    EXPECT_NE(amp, none) << "the ampersand must be drawn";
    // A text converted from the form carries "?" for what the code page lacks; drawn as it stands.
    QImage q = field(fn.strFunWideToAnsi(L"\u4e2d"), entry("ZMIENNA_A_STR1_DATA_EDIT", 100, 380, 400, 400, 12));
    EXPECT_EQ(q, field("?", entry("ZMIENNA_A_STR1_DATA_EDIT", 100, 380, 400, 400, 12)));
    // A size of 0 or less still draws, one unit high at most a few units.
    EXPECT_LE(inkBox(field("HHHH", entry("ZMIENNA_A_STR1_DATA_EDIT", 100, 380, 400, 400, 0))).height(), 3);
}

TEST_F(FieldTest, DotsEverySixUnitsInFourteenPointsOfThePreviousFace) {
    const struct {
        int x2, dots;
    } cases[] = {{130, 5}, {131, 6}, {100, 0}, {90, 0}};
    for (bool withoutDots : {false, true}) {
        options(false, false, withoutDots);  // never suppresses the dots
        for (const auto& c : cases) {
            structCalibData e = entry("X_STR1_LINIA_Z_KROPEK", 100, 380, c.x2, 400);
            fn.vFunPreparePageCanvases();
            fn.vFunDrawDotLine(&e, fn.pMetafileCanvasPage1, 1, e.name);
            fn.vFunClosePageCanvases();
            QImage img = pageImage(*fn.pMetafilePage1);
            EXPECT_EQ(inkRuns(img, QRect(90, 370, 60, 40)), c.dots) << c.x2;
        }
    }
    // After a large bold field the dots keep its face, lose the bold and get back its size.
    structCalibData big = entry("ZMIENNA_A_STR1_DATA_EDIT", 100, 100, 800, 200, 40, 0, "Times New Roman");
    big.font_style_bold = 1;
    structCalibData dots = entry("X_STR1_LINIA_Z_KROPEK", 100, 380, 200, 400);
    fn.vFunPreparePageCanvases();
    fn.vFunDrawFieldText("Duzy", &big, fn.pMetafileCanvasPage1, 1, big.name);
    const int sizeBefore = fn.pMetafileCanvasPage1->font().pixelSize();
    fn.vFunDrawDotLine(&dots, fn.pMetafileCanvasPage1, 1, dots.name);
    QFont after = fn.pMetafileCanvasPage1->font();
    EXPECT_EQ(after.pixelSize(), sizeBefore);
    EXPECT_FALSE(after.bold());
    EXPECT_EQ(after.family(), QStringLiteral("Times New Roman"));
    fn.vFunClosePageCanvases();
}

TEST_F(FieldTest, FrameIsDrawnWithAOneUnitPenWhichIsGivenBack) {
    structCalibData e = entry("GRAFIKA: RAMKA 1", 100, 100, 300, 200);
    fn.vFunPreparePageCanvases();
    fn.pMetafileCanvasPage2->setPen(QPen(Qt::black, 7));
    fn.vFunDrawFieldFrame(fn.pMetafileCanvasPage2, &e);
    EXPECT_EQ(fn.pMetafileCanvasPage2->pen().width(), 7);
    fn.vFunClosePageCanvases();
    QImage img = pageImage(*fn.pMetafilePage2);
    // The strokes run on the cells x1, x2 - 1, y1 and y2 - 1, one unit wide.
    EXPECT_EQ(inkBox(img), QRect(QPoint(100, 100), QPoint(299, 199)));
    EXPECT_TRUE(inkBox(img, QRect(QPoint(101, 101), QPoint(298, 198))).isNull()) << "one-unit outline, nothing filled";
}

TEST_F(FieldTest, TheOnePaintFunctionScalesToAnyDeviceResolution) {
    structCalibData e = entry("ZMIENNA_A_STR1_DATA_EDIT", 400, 380, 600, 400, 12);
    QImage at1 = field("Hxy", e);
    QRect base = inkBox(at1);
    // The same page at twice the size on a 300-dpi image lands at twice the place.
    QImage big(2 * render::kPageWidth, 2 * render::kPageHeight, QImage::Format_RGB32);
    big.setDotsPerMeterX(11811);
    big.setDotsPerMeterY(11811);
    big.fill(Qt::white);
    {
        QPainter p(&big);
        render::vFunPaintPage(p, *fn.pMetafilePage1, QRectF(0, 0, big.width(), big.height()));
    }
    QRect twice = inkBox(big);
    EXPECT_NEAR(twice.left(), 2 * base.left(), 4);
    EXPECT_NEAR(twice.bottom(), 2 * base.bottom(), 4);
}

}  // namespace
