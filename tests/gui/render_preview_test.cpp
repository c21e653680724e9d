// The main window's preview: a certificate node drawn on selection, redrawn by
// the option boxes, and the plain sheet for a document with no selection.
#include <QCheckBox>
#include <QLabel>
#include <QPixmap>
#include <QTabWidget>

#include "MainWinFixture.h"
#include "render/Kalibracja.h"
#include "render/Renderer.h"

namespace {

using namespace mwtest;

class PreviewTest : public MainWindowTest {
protected:
    // Entry of the stand-in form 1's field, drawn on page 1.
    const QRect box{300, 400, 300, 30};  // x1 300, y1 400, x2 600, y2 430

    void SetUp() override {
        MainWindowTest::SetUp();
        ASSERT_TRUE(start());
        dialogs.clear();  // the start-up notice
        CppSQLite3DB db;
        db.OpenFile(main->objFunction.strFunGetCalibFilePath(false));
        db.ExecuteStatement(
            "insert into Wel1(name,x1,y1,x2,y2,font_name,font_size,font_align,version) "
            "values('ZMIENNA_Pole1_STR1_DATA_EDIT',300,400,600,430,'Arial',14,0,1)");
    }
    // The certificate field's value in the working file.
    void fieldValue(const std::string& table, const char* value) {
        CppSQLite3DB db;
        db.OpenFile(tmpFile());
        db.ExecuteStatement("insert into " + sqltext::ident(table) +
                            " values('WELMINENIE 1','ZMIENNA_Pole1_STR1_DATA_EDIT'," + sqltext::literal(value) + ")");
    }
    QImage shown(QLabel* image) { return image->pixmap().toImage().convertToFormat(QImage::Format_RGB32); }
    // Ink of the preview image inside the page area (page units moved by 74).
    QRect ink(QLabel* image, QRect pageRect = QRect(0, 0, 885, 1314)) {
        QImage img = shown(image);
        QRect r = pageRect.translated(74, 74).adjusted(4, 4, -4, -4).intersected(img.rect());
        int l = INT_MAX, t = INT_MAX, rr = INT_MIN, b = INT_MIN;
        for (int y = r.top(); y <= r.bottom(); ++y)
            for (int x = r.left(); x <= r.right(); ++x)
                if (qGray(img.pixel(x, y)) < 160) {
                    l = std::min(l, x), rr = std::max(rr, x), t = std::min(t, y), b = std::max(b, y);
                }
        return l == INT_MAX ? QRect() : QRect(QPoint(l, t), QPoint(rr, b));
    }
    bool tab2() { return main->PageControl->isTabVisible(main->PageControl->indexOf(main->TabSheet2)); }
};

TEST_F(PreviewTest, SelectionDrawsTheCertificateAndTheOptionBoxesRedrawIt) {
    // Start-up shows the plain sheet.
    EXPECT_GE(shown(main->Image1).width(), render::kPreviewRight);
    EXPECT_TRUE(ink(main->Image1).isNull());

    addLearner("Nowak", "Jan", "90010112345");
    const std::string table = main->listStudents.at(0).table;
    fieldValue(table, "Tekst & co");
    selectCert("Nowak Jan", 1);
    QRect text = ink(main->Image1);
    ASSERT_FALSE(text.isNull());
    EXPECT_NEAR(text.left(), 300 + 74, 3);
    EXPECT_LE(text.bottom(), 430 + 74);
    EXPECT_GT(text.bottom(), 430 + 74 - 12);
    EXPECT_TRUE(tab2());
    EXPECT_TRUE(dialogs.shown.empty());

    // A one-page certificate hides the second tab.
    selectCert("Nowak Jan", 3);
    EXPECT_FALSE(tab2());
    EXPECT_TRUE(ink(main->Image1).isNull());

    // Back on certificate 1 with the field emptied: ticking "Wykreskuj puste pola" draws its dash at once.
    {
        CppSQLite3DB db;
        db.OpenFile(tmpFile());
        db.ExecuteStatement("delete from " + sqltext::ident(table) + " where comp_name='ZMIENNA_Pole1_STR1_DATA_EDIT'");
    }
    selectCert("Nowak Jan", 1);
    EXPECT_TRUE(ink(main->Image1).isNull());
    main->cbStrikeEmptyFields->setChecked(true);
    QRect dash = ink(main->Image1);
    ASSERT_FALSE(dash.isNull());
    EXPECT_NEAR(dash.top(), 430 - 10 + 74, 1);
    main->cbPrintWithoutDots->setChecked(true);
    EXPECT_NEAR(ink(main->Image1).top(), 430 - 15 + 74, 1);
    main->cbStrikeEmptyFields->setChecked(false);
    main->cbPrintWithoutDots->setChecked(false);
    EXPECT_TRUE(ink(main->Image1).isNull());
}

TEST_F(PreviewTest, ANewOpenedOrRebuiltDocumentShowsThePlainSheet) {
    addLearner("Nowak", "Jan", "90010112345");
    fieldValue(main->listStudents.at(0).table, "Tekst");
    selectCert("Nowak Jan", 1);
    ASSERT_FALSE(ink(main->Image1).isNull());
    // A rebuilt tree (a learner deleted, a document imported) has no selection either.
    ASSERT_TRUE(bFunRefreshStudentsList(main.get()));
    EXPECT_TRUE(ink(main->Image1).isNull());
    selectCert("Nowak Jan", 1);
    std::string doc = home.path("grupa.sqwel");
    testenv::writeFile(doc, testenv::readFile(tmpFile()));

    vFunNewDocument(main.get());
    EXPECT_TRUE(ink(main->Image1).isNull());
    EXPECT_FALSE(tab2()) << "New shows form 1 as one page";

    ASSERT_TRUE(bFunWczytajPlikSwiadectw(main.get(), doc));
    selectCert("Nowak Jan", 1);
    ASSERT_FALSE(ink(main->Image1).isNull());
    ASSERT_TRUE(bFunWczytajPlikSwiadectw(main.get(), doc));
    EXPECT_TRUE(ink(main->Image1).isNull()) << "no selection after opening";
    EXPECT_TRUE(dialogs.shown.empty());
}

// The sheet on screen is the blank file's picture, whichever format it is
// kept in between drawings; and what draws on the shown sheet still can.
TEST_F(PreviewTest, TheShownSheetIsTheBlankAsTheFileHoldsIt) {
    const QImage blank = QImage(QString::fromStdString(render::strPreviewBackgroundPath(main.get())))
                             .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(blank.isNull());
    auto painted = [&](QLabel* image) {
        QImage out(image->size(), QImage::Format_RGB32);
        image->render(&out);
        return out;
    };
    for (QLabel* image : {main->Image1, main->Image2}) EXPECT_EQ(painted(image), blank) << "as started";

    // The calibration editor's closing blanks the sheet shown since start-up.
    {
        TFKalibracja editor;
        editor.FormClose();
    }
    for (QLabel* image : {main->Image1, main->Image2}) {
        const QImage closed = painted(image);
        EXPECT_EQ(closed.pixel(0, 0), qRgb(0, 0, 0));
        EXPECT_EQ(closed.pixel(100, 100), qRgb(255, 255, 255));
    }
    render::vFunShowPlainSheet(main.get());
    EXPECT_EQ(painted(main->Image1), blank);

    addLearner("Nowak", "Jan", "90010112345");
    fieldValue(main->listStudents.at(0).table, "Tekst");
    selectCert("Nowak Jan", 1);
    const QImage drawn = painted(main->Image1);
    EXPECT_NE(drawn, blank);
    EXPECT_EQ(drawn.copy(0, 0, 60, 60), blank.copy(0, 0, 60, 60)) << "the page is drawn over the blank";
    ASSERT_TRUE(bFunRefreshStudentsList(main.get()));
    EXPECT_EQ(painted(main->Image1), blank) << "cleared to the plain sheet";
}

TEST_F(PreviewTest, ABlankWithTransparencyIsShownOpaque) {
    const QString path = QString::fromStdString(render::strPreviewBackgroundPath(main.get()));
    QImage translucent(1031, 1462, QImage::Format_ARGB32);
    translucent.fill(qRgba(0, 0, 255, 0));
    ASSERT_TRUE(translucent.save(path, "PNG"));
    render::vFunShowPlainSheet(main.get());
    QImage out(main->Image1->size(), QImage::Format_RGB32);
    main->Image1->render(&out);
    EXPECT_EQ(out.pixel(10, 10), qRgb(0, 0, 255));
}

}  // namespace
