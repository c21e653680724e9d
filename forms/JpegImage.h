// Page pictures are JPEG files decoded with libjpeg.
#pragma once

#include <QImage>
#include <string>

namespace forms {

// A null image when the file is missing or not a JPEG picture.
QImage loadJpeg(const std::string& path);

}  // namespace forms
