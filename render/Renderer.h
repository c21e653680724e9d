// The certificate page renderer: one drawing of a certificate form into the
// two page pictures, for the preview, for printing or for the calibration
// editor's preview.
#pragma once

#include <string>

class QDialog;
class QImage;
class TFGlowna;

// iCertType 0..8, iPageCount 1 or 2. True when the certificate was drawn; false
// after its message (bad type, calibration not loaded): nothing may be printed then.
bool vFunDrawCertificate(TFGlowna* mainForm, QDialog* certForm, bool bPrintMode, int iCertType, int iPageCount);

namespace render {

// Preview rectangle of a page on the background picture (883 x 1314 at 74, 74).
constexpr int kPreviewLeft = 74;
constexpr int kPreviewTop = 74;
constexpr int kPreviewRight = 957;
constexpr int kPreviewBottom = 1388;

// Data folder path of the preview background.
std::string strPreviewBackgroundPath(TFGlowna* mainForm);
// Both preview images show the bare background (no document or no selection).
void vFunShowPlainSheet(TFGlowna* mainForm);

}  // namespace render
