/*
 * Plays one page picture into a rectangle of any painter's device, restoring the painter's state
 * afterwards.
 */
#include "render/PagePaint.h"

#include <QPaintDevice>
#include <QPainter>
#include <QPicture>
#include <QRectF>

namespace render {

void vFunPaintPage(QPainter& painter, const QPicture& page, const QRectF& target) {
    QPaintDevice* device = painter.device();
    // Without a device the picture's own dpi is used, so the correction ratio is 1.
    double dpiX = device ? device->logicalDpiX() : page.logicalDpiX();
    double dpiY = device ? device->logicalDpiY() : page.logicalDpiY();
    painter.save();
    painter.translate(target.topLeft());
    painter.scale(target.width() / kPageWidth * page.logicalDpiX() / dpiX,
                  target.height() / kPageHeight * page.logicalDpiY() / dpiY);
    painter.drawPicture(0, 0, page);
    painter.restore();
}

}  // namespace render
