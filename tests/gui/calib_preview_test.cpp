// The calibration editor's preview through the renderer: the chosen entry is
// drawn marked where the file puts it, an arrow key moves the drawing, the
// page tab follows the type and the entry, and a print made after the editor
// has closed carries no mark.
#include <QScrollArea>
#include <QScrollBar>
#include <QTabWidget>

#include "calib_editor_support.h"
#include "render/Renderer.h"

using namespace calibtest;

namespace {

class CalibPreviewTest : public CalibEditorTest {
protected:
    QImage page(int n) {
        QPicture* pic = n == 1 ? main->objFunction.pMetafilePage1 : main->objFunction.pMetafilePage2;
        return pic ? playPage(*pic) : QImage();
    }
    // Bounding box of the dark (text) pixels of a page.
    static QRect inkBox(const QImage& img) {
        QRect box;
        for (int y = 0; y < img.height(); ++y)
            for (int x = 0; x < img.width(); ++x) {
                QRgb c = img.pixel(x, y);
                if (qRed(c) < 128 && qGreen(c) < 128 && qBlue(c) < 128) box = box.united(QRect(x, y, 1, 1));
            }
        return box;
    }
};

TEST_F(CalibPreviewTest, ArrowKeyMovesTheMarkedDrawingByOneUnit) {
    writeCalib({{"Wel1", {{"ZMIENNA_ImieNazwisko_STR1_DATA_EDIT", 100, 400, 300, 550}}}});
    whileOpen(false, [&] {
        QImage before = page(1);
        QRect ink = inkBox(before);
        ASSERT_FALSE(ink.isNull());  // the sample name is drawn
        EXPECT_EQ(redBox(before), QRect(QPoint(100, 530), QPoint(299, 549)));
        editor->X1Edit->setFocus();
        editor->X1EditKeyDown(Qt::Key_Right);
        QImage after = page(1);
        EXPECT_EQ(inkBox(after), ink.translated(1, 0));
        EXPECT_EQ(redBox(after), QRect(QPoint(101, 530), QPoint(300, 549)));
        EXPECT_EQ(main->PageControl->currentIndex(), 0);
    });
}

TEST_F(CalibPreviewTest, TypeAndEntryDecideTheTabs) {
    installShippedCalibration();
    struct Case {
        const char* type;
        const char* entry;  // "" : the first listed
        bool secondTab;
        int current;
    } cases[] = {{"Wel3", "", false, 0},
                 {"Wel7", "", true, 0},
                 {"Wel1", "ZMIENNA_Lp1_STR2_DATA_EDIT", true, 1},
                 {"Wel1", "ZMIENNA_ImieNazwisko_STR1_DATA_EDIT", true, 0}};
    whileOpen(false, [&] {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.type) + " " + c.entry);
            editor->TypRudoraredaComboBox->setCurrentText(c.type);
            editor->TypRudoraredaComboBoxChange();
            if (*c.entry) {
                int i = editor->VariableComboBox->findText(c.entry);
                ASSERT_GE(i, 0);
                editor->VariableComboBox->setCurrentIndex(i);
                editor->VariableComboBoxChange();
            }
            EXPECT_EQ(main->PageControl->isTabVisible(1), c.secondTab);
            EXPECT_EQ(main->PageControl->currentIndex(), c.current);
            EXPECT_FALSE(redBox(page(c.current + 1)).isNull());
        }
    });
    EXPECT_TRUE(dialogs.shown.empty());
}

TEST_F(CalibPreviewTest, PrintAfterClosingCarriesNoMark) {
    installShippedCalibration();
    whileOpen(false, [&] { EXPECT_FALSE(redBox(page(1)).isNull()); });
    // the preview is blank after closing
    QImage blank = main->Image1->pixmap().toImage();
    EXPECT_EQ(QColor(blank.pixel(blank.width() / 2, blank.height() / 2)), QColor(Qt::white));
    FWel1->vFunFillSampleData();
    ASSERT_TRUE(vFunDrawCertificate(main.get(), FWel1, true, 0, 2));
    for (int n : {1, 2}) {
        QImage img = page(n);
        EXPECT_FALSE(inkBox(img).isNull());
        EXPECT_TRUE(redBox(img).isNull()) << "page " << n;
    }
}

}  // namespace
