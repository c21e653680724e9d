/*
 * Helpers for the generators: a JPEG writer over libjpeg, and the text of SQL insert statements
 * built from quoted literals.
 */
#include "tools/common/ToolCommon.h"

#include <cstdio>

#include <jpeglib.h>

namespace toolcommon {

bool writeJpegRgb(const std::string& path, int width, int height, const unsigned char* rgb, std::size_t rowStride,
                  int quality) {
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    jpeg_compress_struct info;
    jpeg_error_mgr err;
    // With the standard error handler, a fatal libjpeg error ends the process instead of returning
    // false.
    info.err = jpeg_std_error(&err);
    jpeg_create_compress(&info);
    jpeg_stdio_dest(&info, f);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 3;
    info.in_color_space = JCS_RGB;
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, quality, TRUE);
    jpeg_start_compress(&info, TRUE);
    while (info.next_scanline < info.image_height) {
        // Rows are read top to bottom, rowStride bytes apart, so padded rows (as in a QImage)
        // work. The cast only fits the non-const row type that libjpeg takes.
        JSAMPROW row = const_cast<JSAMPROW>(rgb + std::size_t(info.next_scanline) * rowStride);
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return std::fclose(f) == 0;
}

// For example, O'Brien becomes 'O''Brien'; empty text gives ''.
std::string sqlLiteral(const std::string& text) {
    std::string out = "'";
    for (char ch : text) {
        out += ch;
        if (ch == '\'') out += '\'';
    }
    return out + "'";
}

namespace {
std::string num(int v) { return sqlLiteral(std::to_string(v)); }
}  // namespace

// Underline and strike are always written as '0'. Each statement ends with ";" and a newline, so
// the pieces can be joined into one script.
std::string calibInsert(const std::string& table, const CalibEntry& e) {
    return "insert into " + table +
           "(name,x1,y1,x2,y2,font_name,font_size,font_align,font_style_bold,font_style_italic,"
           "font_style_underline,font_style_strike,version) values(" +
           sqlLiteral(e.name) + "," + num(e.x1) + "," + num(e.y1) + "," + num(e.x2) + "," + num(e.y2) + "," +
           sqlLiteral(e.fontName) + "," + num(e.fontSize) + "," + num(e.align) + "," + num(e.bold ? 1 : 0) + "," +
           num(e.italic ? 1 : 0) + ",'0','0'," + num(e.version) + ");\n";
}

}  // namespace toolcommon
