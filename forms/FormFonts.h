// Fonts of the forms and of their page pictures: fixed faces and pixel sizes,
// so line breaks and label widths come out the same on every machine. Qt Gui
// only, so the picture generator uses the very same fonts.
#pragma once

#include <QFont>

namespace forms {

QFont controlFont();
// The font of a label of the given points over a page picture.
QFont labelFont(int fontSize, bool bold);

}  // namespace forms
