// The preview blank read from its file. The shipped 8-bit BMP is copied
// straight into the picture; any other picture goes through Qt's readers.
#pragma once

#include <QImage>
#include <QString>

namespace render {

// A null image when the file cannot be read as a picture.
QImage loadBlank(const QString& path);

}  // namespace render
