// What the build-time generators of tools/ share: writing a JPEG picture and
// the lines of the shipped calibration scripts. No Qt here. This folder has no
// CMakeLists.txt of its own: each generator compiles ToolCommon.cpp.
#pragma once

#include <cstddef>
#include <string>

namespace toolcommon {

// Writes rows of 8-bit RGB pixels (3 bytes each, rowStride bytes from one row
// to the next) as a JPEG file. False when the file cannot be written.
bool writeJpegRgb(const std::string& path, int width, int height, const unsigned char* rgb, std::size_t rowStride,
                  int quality);

// 'text' with every apostrophe doubled: a complete SQL text literal.
std::string sqlLiteral(const std::string& text);

// One shipped calibration entry, in page units.
struct CalibEntry {
    std::string name;
    int x1, y1, x2, y2;
    std::string fontName;
    int fontSize;
    int align;  // 0 left, 1 centre, 2 right, 3 justified
    bool bold, italic;
    int version = 1;  // revision: a higher one replaces the user's entry at start-up
};

// The insert statement of one entry into the calibration table of a type
// ("Wel1" ...); numbers are written as quoted decimal literals.
std::string calibInsert(const std::string& table, const CalibEntry& e);

}  // namespace toolcommon
