/*
 * Builds the forms' fonts from one fixed face at pixel sizes, with hinting off; label sizes reuse
 * FormBuilder::pixelSize, so 10 points gives 11 pixels.
 */
#include "forms/FormFonts.h"

#include "forms/FormBuilder.h"

namespace forms {

QFont controlFont() {
    QFont f(QStringLiteral("Liberation Sans"));
    f.setPixelSize(11);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}

QFont labelFont(int fontSize, bool bold) {
    QFont f = controlFont();
    f.setPixelSize(FormBuilder::pixelSize(fontSize));
    f.setBold(bold);
    return f;
}

}  // namespace forms
