// The certificate page renderer: one drawing of a certificate form into the
// two page pictures, for the preview, for printing or for the calibration
// editor's preview.
#pragma once

class QDialog;
class TFGlowna;

// iCertType 0..8, iPageCount 1 or 2. True when the certificate was drawn; false
// after its message (bad type, calibration not loaded): nothing may be printed then.
bool vFunDrawCertificate(TFGlowna* mainForm, QDialog* certForm, bool bPrintMode, int iCertType, int iPageCount);
