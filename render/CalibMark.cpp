#include "render/CalibMark.h"

#include <QPainter>
#include <QTabWidget>

#include <algorithm>

#include "app/GlownaUnit.h"
#include "render/Kalibracja.h"

namespace render {

namespace {

// The chosen entry of the open calibration editor; false when no mark is drawn.
bool bFunChosenEntry(classFunction& f, std::string* chosen) {
    if (!f.bCalibrationMode || !FKalibracja) return false;
    *chosen = FKalibracja->strFunChosenEntry();
    return true;
}

// Red outline of the rectangle between two corners, covering the same pixels
// as a filled box of those corners would (right and bottom edge excluded);
// the pen goes back to black afterwards.
void vFunRedOutline(QPainter* canvas, int x1, int y1, int x2, int y2) {
    if (!canvas) return;
    int left = std::min(x1, x2), right = std::max(x1, x2);
    int top = std::min(y1, y2), bottom = std::max(y1, y2);
    QPen pen = canvas->pen();
    pen.setColor(QColor(255, 0, 0));
    canvas->setPen(pen);
    const QBrush brush = canvas->brush();
    canvas->setBrush(Qt::NoBrush);
    canvas->drawRect(QRect(left, top, std::max(0, right - left - 1), std::max(0, bottom - top - 1)));
    canvas->setBrush(brush);
    pen.setColor(QColor(0, 0, 0));
    canvas->setPen(pen);
}

// The preview goes to the object's page and height.
void vFunShowInPreview(int page, int scroll) {
    if (!FGlowna) return;
    if (page == 1 || page == 2) FGlowna->PageControl->setCurrentIndex(page - 1);
    FGlowna->vFunSetPreviewScroll(scroll);
}

int iTwoThirds(int y) { return static_cast<int>(y * 2.0 / 3.0); }

}  // namespace

void vFunMarkTextField(classFunction& f, QPainter* canvas, int page, const std::string& fieldName, int x1, int top,
                       int x2, int y2) {
    std::string chosen;
    // An empty field name would be found in every chosen name.
    if (fieldName.empty() || !bFunChosenEntry(f, &chosen) || chosen.find(fieldName) == std::string::npos) return;
    if (y2 - top > 100) {
        // A tall box is marked by a band at its foot, where the text stands.
        vFunRedOutline(canvas, x1, y2 - 20, x2, y2);
        vFunShowInPreview(page, y2 / 2);
    } else {
        vFunRedOutline(canvas, x1, top, x2, y2);
        vFunShowInPreview(page, iTwoThirds(y2));
    }
}

void vFunMarkDotLine(classFunction& f, QPainter* canvas, int page, const std::string& name, int x1, int x2, int y2) {
    std::string chosen;
    if (!bFunChosenEntry(f, &chosen) || name != chosen) return;
    vFunRedOutline(canvas, x1, y2 + 5, x2, y2);
    vFunShowInPreview(page, iTwoThirds(y2));
}

bool bFunMarkFrame(classFunction& f, QPainter* canvas, const std::string& name, int x1, int y1, int x2, int y2) {
    std::string chosen;
    if (!bFunChosenEntry(f, &chosen) || name != chosen) return false;
    vFunRedOutline(canvas, x1, y1, x2, y2);
    return true;
}

}  // namespace render
