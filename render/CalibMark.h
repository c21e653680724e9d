// The calibration editor's red mark of the chosen entry, drawn by the field
// drawers while classFunction::bCalibrationMode is set. Each call draws only
// when the object is the chosen one (the editor's VariableComboBox).
#pragma once

#include <string>

class QPainter;
class classFunction;

namespace render {

// Text field: after its text or dash; top is the text cell's top, or y1 for an empty field.
void vFunMarkTextField(classFunction& f, QPainter* canvas, int page, const std::string& fieldName, int x1,
                       int top, int x2, int y2);
// Dotted line: before its dots.
void vFunMarkDotLine(classFunction& f, QPainter* canvas, int page, const std::string& name, int x1, int x2,
                     int y2);
// Frame: true when the frame was drawn as the red mark (instead of its plain outline).
bool bFunMarkFrame(classFunction& f, QPainter* canvas, const std::string& name, int x1, int y1, int x2, int y2);

}  // namespace render
