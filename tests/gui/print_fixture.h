// Fixtures of the printing tests: the main window with the print dialog, the
// page pictures, margin-set helpers, and a certificate drawn by the renderer
// and printed through the print command.
#pragma once

#include <sys/stat.h>

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QTimer>

#include "MainWinFixture.h"
#include "print_support.h"
#include "render/Drukowanie.h"
#include "render/PagePaint.h"
#include "render/PrintSystem.h"

namespace printtest {

using render::DuplexCaps;
using mwtest::Q;

inline std::wstring W(const char* utf8) { return textcodec::utf8ToWide(utf8); }

class PrintTestBase : public mwtest::MainWindowTest {
protected:
    std::unique_ptr<TFDrukuj> dlg;
    QPicture pic1, pic2;
    // The program's printer of this test alone: what a test leaves on it
    // (copies from the set-up dialog ...) reaches no other test.
    std::unique_ptr<QPrinter> printer;

    void SetUp() override {
        MainWindowTest::SetUp();
        printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
        render::setProgramPrinter(printer.get());
        installShippedSettings();
        dlg = std::make_unique<TFDrukuj>();
        FDrukuj = dlg.get();
        // Page 1 marked in its top-left corner, page 2 likewise: a turned page
        // has its mark at the bottom right.
        pic1 = printtest::page([](QPainter& p) { p.fillRect(QRect(50, 50, 100, 100), Qt::black); });
        pic2 = printtest::page([](QPainter& p) { p.fillRect(QRect(50, 50, 100, 100), Qt::black); });
        main->objFunction.pMetafilePage1 = &pic1;
        main->objFunction.pMetafilePage2 = &pic2;
    }
    void TearDown() override {
        classFunction& f = main->objFunction;
        // The renderer's own pictures are the test's to free; the test's pictures are members.
        if (f.pMetafilePage1 != &pic1) delete f.pMetafilePage1;
        if (f.pMetafilePage2 != &pic2) delete f.pMetafilePage2;
        f.pMetafilePage1 = f.pMetafilePage2 = nullptr;
        dlg.reset();
        FDrukuj = nullptr;
        // Each test spools afresh.
        render::removeSpoolFolder();
        render::setProgramPrinter(nullptr);
        printer.reset();
        MainWindowTest::TearDown();
    }
    std::vector<int> edits() {
        std::vector<int> out;
        for (QLineEdit* e : {dlg->Strona1LewyEdit, dlg->Strona1GornyEdit, dlg->Strona1PrawyEdit, dlg->Strona1DolnyEdit,
                             dlg->Strona2LewyEdit, dlg->Strona2GornyEdit, dlg->Strona2PrawyEdit, dlg->Strona2DolnyEdit})
            out.push_back(e->text().toInt());
        return out;
    }
    QStringList setNames() {
        QStringList out;
        for (int i = 0; i < dlg->MarginesyComboBox->count(); ++i) out << dlg->MarginesyComboBox->itemText(i);
        return out;
    }
    int alerts() {
        int n = 0;
        for (auto& s : dialogs.shown) n += s.caption == L"Alert";
        return n;
    }
    std::string settings() { return main->objFunction.strFunGetSettingsFilePath(false); }
    void addSet(const char* utf8, std::vector<int> v) {
        structMarginData m;
        m.name = testenv::A(utf8);
        int* f[] = {&m.Page1X1, &m.Page1Y1, &m.Page1X2, &m.Page1Y2, &m.Page2X1, &m.Page2Y1, &m.Page2X2, &m.Page2Y2};
        for (int i = 0; i < 8; ++i) *f[i] = v[i];
        ASSERT_TRUE(main->objFunction.bFunMarginWriteNewSettings(settings(), &m));
    }
    void choose(const char* utf8) {
        int i = dlg->MarginesyComboBox->findText(Q(utf8));
        ASSERT_GE(i, 0) << utf8;
        dlg->MarginesyComboBox->setCurrentIndex(i);
        dlg->MarginesyComboBoxChange();
    }

    // --- a certificate drawn by the renderer and printed through the print command ---------
    // One calibration entry of type 1 with the text its control holds (none for a frame).
    struct CalibRow {
        const char* name;
        int box[4];  // x1, y1, x2, y2
        int size;
        int align;
        const char* text;  // UTF-8
    };
    // Certificate type 1 with a frame along page 2 and one text field on each page.
    static constexpr int kText1[4] = {100, 200, 600, 240};  // x1, y1, x2, y2
    static constexpr int kText2[4] = {300, 900, 800, 950};
    void prepareCertificate() {
        prepareCertificate({{"GRAFIKA: RAMKA", {0, 0, 884, 1313}, 10, 0, nullptr},
                            {"ZMIENNA_Pole1_STR1_DATA_EDIT", {100, 200, 600, 240}, 20, 0, "HHHH EEEE"},
                            {"ZMIENNA_Pole2_STR2_DATA_EDIT", {300, 900, 800, 950}, 20, 0, "LLLL TTTT"}});
    }
    // The rows replace table Wel1; each text row gets a control of its name on form 1.
    void prepareCertificate(const std::vector<CalibRow>& rows) {
        classFunction& f = main->objFunction;
        f.pMetafilePage1 = f.pMetafilePage2 = nullptr;  // start-up makes the renderer's
        ASSERT_TRUE(start());
        {
            CppSQLite3DB db;
            db.OpenFile(f.strFunGetCalibFilePath(false));
            db.ExecuteStatement("delete from Wel1");
            for (const CalibRow& r : rows)
                db.ExecuteStatement(std::string("insert into Wel1 values('") + r.name + "'," + std::to_string(r.box[0]) +
                                    "," + std::to_string(r.box[1]) + "," + std::to_string(r.box[2]) + "," +
                                    std::to_string(r.box[3]) + ",'Arial'," + std::to_string(r.size) + "," +
                                    std::to_string(r.align) + ",1,0,0,0,1)");
        }
        for (const CalibRow& r : rows) {
            if (!r.text || certs[0]->edit(r.name)) continue;
            auto* e = new QLineEdit(certs[0].get());
            e->setObjectName(r.name);
            certs[0]->edits.emplace_back(r.name, e);
        }
        addLearner("Nowak", "Anna", "80010112345");
        selectCert("Nowak Anna", 1);
        for (const CalibRow& r : rows)
            if (r.text) certs[0]->edit(r.name)->setText(Q(r.text));
        dialogs.clear();
    }
    // The print command, with the dialog set up as a user would and "Drukuj" pressed.
    void printThroughCommand(const QString& printer, const char* marginSet, int duplex, bool rotate) {
        bool shown = false;
        QTimer::singleShot(0, [&] {
            shown = dlg->isVisible();
            if (!shown) return;
            render::setCurrentPrinterName(printer);
            dlg->FormShow();
            choose(marginSet);
            dlg->DuplexComboBox->setCurrentIndex(duplex);
            dlg->cbRotateSecondPage->setChecked(rotate);
            dlg->DrukujButtonClick();
            if (dlg->isVisible()) dlg->reject();
        });
        main->DrukujToolButtonClick();
        EXPECT_TRUE(shown);
    }
    // Where a page's ink inside a page-unit region lands on paper, in millimetres,
    // by the page picture played at one pixel per unit and the margin rectangle.
    QRectF expectedInkMm(int page, QRect region, const std::vector<int>& margin) {
        const QPicture* pic = page == 1 ? main->objFunction.pMetafilePage1 : main->objFunction.pMetafilePage2;
        QImage img(885, 1314, QImage::Format_Grayscale8);
        img.fill(255);
        QPainter p(&img);
        render::vFunPaintPage(p, *pic, QRectF(0, 0, 885, 1314));
        p.end();
        QRect units = inkBox(img, region);
        const int base = page == 1 ? 0 : 4;
        const double l = margin[base], t = margin[base + 1], r = margin[base + 2], b = margin[base + 3];
        auto x = [&](double u) { return l + u * (r - l) / 885; };
        auto y = [&](double v) { return t + v * (b - t) / 1314; };
        return QRectF(QPointF(x(units.left()), y(units.top())), QPointF(x(units.right() + 1), y(units.bottom() + 1)));
    }
    // The ink of a printed page inside a millimetre region, in millimetres.
    static QRectF inkMm(const QImage& img, int dpi, QRectF regionMm) {
        auto px = [dpi](double mm) { return int(mm * dpi / 25.4); };
        QRect r = inkBox(img, QRect(QPoint(px(regionMm.left()), px(regionMm.top())),
                                    QPoint(px(regionMm.right()), px(regionMm.bottom()))));
        auto mm = [dpi](int p) { return p * 25.4 / dpi; };
        return QRectF(QPointF(mm(r.left()), mm(r.top())), QPointF(mm(r.right() + 1), mm(r.bottom() + 1)));
    }
    static void expectNearMm(const QRectF& got, const QRectF& want, double tolerance) {
        EXPECT_NEAR(got.left(), want.left(), tolerance);
        EXPECT_NEAR(got.top(), want.top(), tolerance);
        EXPECT_NEAR(got.right(), want.right(), tolerance);
        EXPECT_NEAR(got.bottom(), want.bottom(), tolerance);
    }
    // The two text fields on the printed pages: their ink inside their calibration
    // boxes, and on paper within 0.5 mm of where the margin rectangles put it.
    void expectTextFieldsOnPaper(const QImage& page1, const QImage& page2, int dpi, const std::vector<int>& margin) {
        struct {
            int page;
            const int* box;
            const QImage& img;
        } fields[] = {{1, kText1, page1}, {2, kText2, page2}};
        for (auto& f : fields) {
            SCOPED_TRACE(f.page);
            QRect region(QPoint(f.box[0] - 20, f.box[1] - 20), QPoint(f.box[2] + 20, f.box[3] + 20));
            QRectF want = expectedInkMm(f.page, region, margin);
            ASSERT_FALSE(want.isEmpty());
            const int base = f.page == 1 ? 0 : 4;
            EXPECT_GE(want.left(), margin[base] + f.box[0] * (margin[base + 2] - margin[base]) / 885.0 - 0.1);
            EXPECT_LE(want.bottom(),
                      margin[base + 1] + (f.box[3] + 6) * (margin[base + 3] - margin[base + 1]) / 1314.0);
            expectNearMm(inkMm(f.img, dpi, want.adjusted(-3, -3, 3, 3)), want, 0.5);
        }
    }
};

class PrintDialogTest : public PrintTestBase {
protected:
    std::unique_ptr<FilePrinters> printers;
    void SetUp() override {
        PrintTestBase::SetUp();
        ::mkdir(home.path("out").c_str(), 0700);
        printers = std::make_unique<FilePrinters>(home.path("out"));
        printers->printers = {{"Biuro", DuplexCaps::Supported}, {"Stara", DuplexCaps::None}};
        printers->defaultName = "Biuro";
    }
    void TearDown() override {
        PrintTestBase::TearDown();
        printers.reset();
    }
};

}  // namespace printtest
