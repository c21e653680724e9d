// Records of the print layout store.
#pragma once

#include <string>

// One calibration entry: where and in which font one printable object of a
// certificate type is drawn. Box edges are page units (885 x 1314 page); the
// record keeps x2 before y1, every transfer goes by column name. Texts are
// Windows-1250 bytes, kept whole.
struct structCalibData {
    std::string name;
    int x1 = 0;
    int x2 = 0;
    int y1 = 0;
    int y2 = 0;
    std::string font_name;
    int font_size = 0;
    int font_align = 0;  // 0 left, 1 centre, 2 right, 3 justified, other: centre
    int font_style_bold = 0;
    int font_style_italic = 0;
    int font_style_underline = 0;
    int font_style_strike = 0;
    int version = 0;  // revision of the entry; only the start-up upgrade reads it
};

// One calibration table whose merged work table takes its place at start-up.
struct structCalibDBUpdate {
    std::string strTmpTableName;
    std::string strTableName;
    bool bUpdate = false;
    int iRecordsCount = 0;
};

// One named margin set of the print dialog: the two page rectangles in whole
// millimetres from the sheet's edges.
struct structMarginData {
    std::string name;
    int Page1X1 = 0;
    int Page1Y1 = 0;
    int Page1X2 = 0;
    int Page1Y2 = 0;
    int Page2X1 = 0;
    int Page2Y1 = 0;
    int Page2X2 = 0;
    int Page2Y2 = 0;
};
