// The one way a page picture reaches a device: preview, printing, the half
// turn and the tests all play a page through vFunPaintPage.
#pragma once

class QPainter;
class QPicture;
class QRectF;

namespace render {

constexpr int kPageWidth = 885;
constexpr int kPageHeight = 1314;

// Plays the whole page picture (885 x 1314 page units) stretched into `target`,
// given in the painter's current coordinates on its device. QPicture::play
// rescales by the device's resolution, so the scale is corrected by the ratio
// of the picture's to the device's logical dpi.
void vFunPaintPage(QPainter& painter, const QPicture& page, const QRectF& target);

}  // namespace render
