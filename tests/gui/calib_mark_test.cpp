// The red mark of the calibration editor's chosen entry: which objects it
// outlines, where, and where it turns and scrolls the main window's preview.
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include "calib_editor_support.h"
#include "render/CalibMark.h"

using namespace calibtest;

namespace {

class CalibMarkTest : public CalibEditorTest {
protected:
    void SetUp() override {
        CalibEditorTest::SetUp();
        // A preview as tall as a drawn page, on a window on screen, so both pages can scroll.
        QPixmap page(1031, 1462);
        page.fill(Qt::white);
        for (QLabel* image : {main->Image1, main->Image2}) {
            image->setPixmap(page);
            image->resize(page.size());
        }
        main->setWindowState(Qt::WindowNoState);
        main->resize(1000, 700);
        main->show();
        QCoreApplication::processEvents();
        main->objFunction.bCalibrationMode = true;
    }
    void choose(const char* name) {
        editor->VariableComboBox->clear();
        editor->VariableComboBox->addItem(Q(name));
        editor->VariableComboBox->setCurrentIndex(0);
    }
    // Records one call on a page canvas and plays the page.
    QImage marked(const std::function<void(QPainter*)>& call) {
        QPicture pic;
        QPainter canvas(&pic);
        call(&canvas);
        EXPECT_EQ(canvas.pen().color(), QColor(Qt::black));
        canvas.end();
        return playPage(pic);
    }
    void resetPreview() {
        main->PageControl->setCurrentIndex(0);
        main->vFunSetPreviewScroll(0);
        QCoreApplication::processEvents();
    }
    int scrollOf(int page) {
        main->PageControl->setCurrentIndex(page);
        QCoreApplication::processEvents();
        return (page == 0 ? main->ScrollBox1 : main->ScrollBox2)->verticalScrollBar()->value();
    }
};

TEST_F(CalibMarkTest, TextFieldMarkOutlinesTurnsAndScrolls) {
    struct Case {
        const char* chosen;
        const char* field;
        int page, top, y2;
        QRect outline;  // null: no mark
        int tab, scroll;
    } cases[] = {
        // an empty field 150 units tall: the band at its foot, scrolled to half its bottom
        {"ZMIENNA_A_STR1_DATA_EDIT", "ZMIENNA_A_STR1_DATA_EDIT", 1, 400, 550, QRect(QPoint(100, 530), QPoint(299, 549)), 0, 275},
        // 50 units: the whole box, two thirds of its bottom
        {"ZMIENNA_A_STR1_DATA_EDIT", "ZMIENNA_A_STR1_DATA_EDIT", 1, 500, 550, QRect(QPoint(100, 500), QPoint(299, 549)), 0, 366},
        // exactly 100 units is not taller than 100
        {"ZMIENNA_A_STR1_DATA_EDIT", "ZMIENNA_A_STR1_DATA_EDIT", 1, 450, 550, QRect(QPoint(100, 450), QPoint(299, 549)), 0, 366},
        // a page-2 field turns the preview to "Strona 2"; a memo line is drawn under the memo's name
        {"ZMIENNA_Lp1_STR2_DATA_EDIT", "ZMIENNA_Lp1_STR2_DATA_EDIT", 2, 300, 330, QRect(QPoint(100, 300), QPoint(299, 329)), 1, 220},
        {"ZMIENNA_Uwagi_STR2_DATA_MEMO03", "ZMIENNA_Uwagi_STR2_DATA_MEMO", 2, 300, 330, QRect(QPoint(100, 300), QPoint(299, 329)), 1, 220},
        // a field whose name is not within the chosen one, and an empty name, are left alone
        {"ZMIENNA_A_STR1_DATA_EDIT", "ZMIENNA_AB_STR1_DATA_EDIT", 2, 300, 330, QRect(), 0, 0},
        {"ZMIENNA_A_STR1_DATA_EDIT", "", 2, 300, 330, QRect(), 0, 0},
        {"", "ZMIENNA_A_STR1_DATA_EDIT", 2, 300, 330, QRect(), 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " in " + c.chosen + " top " + std::to_string(c.top));
        resetPreview();
        choose(c.chosen);
        QImage img = marked([&](QPainter* canvas) {
            render::vFunMarkTextField(main->objFunction, canvas, c.page, c.field, 100, c.top, 300, c.y2);
        });
        EXPECT_EQ(redBox(img), c.outline);
        if (!c.outline.isNull()) {
            EXPECT_TRUE(isRed(img.pixel(c.outline.left(), c.outline.center().y())));
            EXPECT_FALSE(isRed(img.pixel(c.outline.center())));  // an outline, not a filled box
        }
        EXPECT_EQ(main->PageControl->currentIndex(), c.tab);
        EXPECT_EQ(scrollOf(c.tab), c.scroll);
        EXPECT_EQ(scrollOf(1 - c.tab), c.scroll);  // the other page stands at the same height
    }
}

TEST_F(CalibMarkTest, DotLineAndFrameAreMarkedOnAnExactNameOnly) {
    const char* line = "ZMIENNA_STR1_LINIA_Z_KROPEK_1";
    const char* frame = "GRAFIKA: RAMKA 1";
    struct Case {
        const char* chosen;
        bool dots;  // else the frame
        int page;
        QRect outline;
        bool framed;
        int tab, scroll;
    } cases[] = {
        {line, true, 2, QRect(QPoint(40, 300), QPoint(439, 304)), false, 1, 200},
        {"ZMIENNA_STR1_LINIA_Z_KROPEK_12", true, 2, QRect(), false, 0, 0},
        {"ZMIENNA_STR1_LINIA_Z_KROPEK_", true, 2, QRect(), false, 0, 0},
        // a frame is outlined where it stands; the preview neither turns nor scrolls
        {frame, false, 0, QRect(QPoint(40, 250), QPoint(439, 299)), true, 0, 0},
        {"GRAFIKA: RAMKA 10", false, 0, QRect(), false, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.chosen);
        resetPreview();
        choose(c.chosen);
        bool framed = false;
        QImage img = marked([&](QPainter* canvas) {
            if (c.dots) render::vFunMarkDotLine(main->objFunction, canvas, c.page, line, 40, 440, 300);
            else framed = render::bFunMarkFrame(main->objFunction, canvas, frame, 40, 250, 440, 300);
        });
        EXPECT_EQ(framed, c.framed);
        EXPECT_EQ(redBox(img), c.outline);
        EXPECT_EQ(main->PageControl->currentIndex(), c.tab);
        EXPECT_EQ(scrollOf(0), c.scroll);
        EXPECT_EQ(scrollOf(1), c.scroll);
    }
}

TEST_F(CalibMarkTest, AMarkedFrameCoversExactlyThePixelsOfThePlainFrame) {
    structCalibData e;
    e.name = "GRAFIKA: RAMKA 1";
    e.x1 = 40, e.y1 = 250, e.x2 = 440, e.y2 = 300;
    auto pixels = [](const QImage& img, bool red) {
        std::vector<QPoint> out;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                const QRgb c = img.pixel(x, y);
                if (red ? isRed(c) : qGray(c) < 128) out.push_back(QPoint(x, y));
            }
        return out;
    };
    choose("GRAFIKA: RAMKA 2");
    const auto plain = pixels(marked([&](QPainter* canvas) { main->objFunction.vFunDrawFieldFrame(canvas, &e); }), false);
    choose(e.name.c_str());
    const auto red = pixels(marked([&](QPainter* canvas) { main->objFunction.vFunDrawFieldFrame(canvas, &e); }), true);
    ASSERT_FALSE(plain.empty());
    EXPECT_EQ(plain, red);
    // The strokes are the cells x1, x2 - 1, y1 and y2 - 1: 2 x 400 + 2 x 48 pixels.
    EXPECT_EQ(plain.size(), 2u * 400 + 2u * 48);
    EXPECT_EQ(plain.front(), QPoint(40, 250));
    EXPECT_EQ(plain.back(), QPoint(439, 299));
}

TEST_F(CalibMarkTest, NothingIsMarkedOutsideCalibrationMode) {
    choose("ZMIENNA_A_STR1_DATA_EDIT");
    main->objFunction.bCalibrationMode = false;
    resetPreview();
    bool framed = true;
    QImage img = marked([&](QPainter* canvas) {
        render::vFunMarkTextField(main->objFunction, canvas, 2, "ZMIENNA_A_STR1_DATA_EDIT", 100, 400, 300, 550);
        render::vFunMarkDotLine(main->objFunction, canvas, 2, "ZMIENNA_A_STR1_DATA_EDIT", 100, 300, 550);
        framed = render::bFunMarkFrame(main->objFunction, canvas, "ZMIENNA_A_STR1_DATA_EDIT", 100, 400, 300, 550);
    });
    EXPECT_FALSE(framed);
    EXPECT_TRUE(redBox(img).isNull());
    EXPECT_EQ(main->PageControl->currentIndex(), 0);
    EXPECT_EQ(scrollOf(0), 0);
}

}  // namespace
