#include "render/CalibMark.h"

// Filled in with the calibration editor.
namespace render {

void vFunMarkTextField(classFunction&, QPainter*, int, const std::string&, int, int, int, int) {}
void vFunMarkDotLine(classFunction&, QPainter*, int, const std::string&, int, int, int) {}
bool bFunMarkFrame(classFunction&, QPainter*, const std::string&, int, int, int, int) { return false; }

}  // namespace render
