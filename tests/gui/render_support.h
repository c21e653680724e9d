// Shared set-up of the renderer tests: a main window for the option boxes,
// page pictures, and ink finding on a page played at 1:1 through the one
// paint function.
#pragma once

#include <QApplication>
#include <QCheckBox>
#include <QImage>
#include <QPainter>
#include <QPicture>

#include <memory>
#include <string>

#include "app/GlownaUnit.h"
#include "render/PagePaint.h"
#include "storage/TextCodec.h"
#include "support/TestEnv.h"

namespace rendertest {

class QtEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        static int argc = 1;
        static char* argv[] = {const_cast<char*>("render_test"), nullptr};
        if (!QApplication::instance()) new QApplication(argc, argv);
    }
};

inline ::testing::Environment* const qtEnv = ::testing::AddGlobalTestEnvironment(new QtEnvironment);

// A page picture played at 1:1 onto a white page-sized image.
inline QImage pageImage(const QPicture& page) {
    QImage img(render::kPageWidth, render::kPageHeight, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    render::vFunPaintPage(p, page, QRectF(0, 0, render::kPageWidth, render::kPageHeight));
    return img;
}

inline bool ink(QRgb c) { return qGray(c) < 160; }

// Bounding box of the ink inside region (null when there is none).
inline QRect inkBox(const QImage& img, QRect region = QRect()) {
    if (region.isNull()) region = img.rect();
    region = region.intersected(img.rect());
    int l = INT_MAX, t = INT_MAX, r = INT_MIN, b = INT_MIN;
    for (int y = region.top(); y <= region.bottom(); ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(img.constScanLine(y));
        for (int x = region.left(); x <= region.right(); ++x)
            if (ink(line[x])) {
                l = std::min(l, x);
                r = std::max(r, x);
                t = std::min(t, y);
                b = std::max(b, y);
            }
    }
    return l == INT_MAX ? QRect() : QRect(QPoint(l, t), QPoint(r, b));
}

// Separate runs of ink columns inside region: the dots of a dotted line.
inline int inkRuns(const QImage& img, QRect region) {
    int runs = 0;
    bool in = false;
    for (int x = region.left(); x <= region.right(); ++x) {
        bool any = false;
        for (int y = region.top(); y <= region.bottom() && !any; ++y) any = ink(img.pixel(x, y));
        if (any && !in) ++runs;
        in = any;
    }
    return runs;
}

inline structCalibData entry(const std::string& name, int x1, int y1, int x2, int y2, int size = 10, int align = 0,
                             const char* face = "Arial") {
    structCalibData e;
    e.name = name;
    e.x1 = x1;
    e.y1 = y1;
    e.x2 = x2;
    e.y2 = y2;
    e.font_name = face;
    e.font_size = size;
    e.font_align = align;
    return e;
}

// Fresh data folder, a main window (its option boxes steer the drawing) and
// both page pictures.
class RenderTest : public testenv::DataFolderTest {
protected:
    std::unique_ptr<TFGlowna> main;
    void SetUp() override {
        installShippedSettings();
        main = std::make_unique<TFGlowna>();
        fn.vFunCreatePageMetafiles();
    }
    void TearDown() override {
        fn.vFunClosePageCanvases();
        delete fn.pMetafilePage1;
        delete fn.pMetafilePage2;
        fn.pMetafilePage1 = fn.pMetafilePage2 = nullptr;
        main.reset();
    }
    // The preview background, as the start-up installation puts it.
    void installBackground() {
        ASSERT_TRUE(fn.bFunCreateDirWithAccess(dataDir() + "/grafika"));
        testenv::writeFile(dataDir() + "/grafika/wel1_prw.bmp", testenv::readFile(testenv::stagedFile("grafika/wel1_prw.bmp")));
    }
    void options(bool wordWrap, bool strike, bool withoutDots) {
        main->cbWordWrap->setChecked(wordWrap);
        main->cbStrikeEmptyFields->setChecked(strike);
        main->cbPrintWithoutDots->setChecked(withoutDots);
    }
    // One field on page 1 of fn's pictures, played back.
    QImage field(const std::string& text, structCalibData e) {
        fn.vFunPreparePageCanvases();
        fn.vFunDrawFieldText(text, &e, fn.pMetafileCanvasPage1, 1, e.name);
        fn.vFunClosePageCanvases();
        return pageImage(*fn.pMetafilePage1);
    }
};

}  // namespace rendertest
