// The table a form is built from: one row per control, in declaration order.
// The same table gives the component order (which fixes the row order in
// files), the case-insensitive name index, the drawing of the blank page
// pictures and the shipped calibration entries. No Qt here, so build tools
// can compile the tables too.
#pragma once

#include <cstddef>
#include <string>

namespace forms {

enum class Kind { Label, Edit, ComboBox, Memo };

// Calibration alignment codes.
enum class Align { Left = 0, Center = 1, Right = 2, Justify = 3 };

struct ControlDef {
    const char* name;  // component name, e.g. "ZMIENNA_ImieNazwisko_STR1_DATA_EDIT"
    Kind kind;
    int page;          // 1 or 2
    int x, y, w, h;    // over the page picture, in picture pixels
    const char* text;  // caption or initial text (UTF-8)
    bool enabled = true;
    bool readOnly = false;
    int maxLength = 0;            // 0: no limit
    const char* items = nullptr;  // combo box items, separated by '\n'
    // Shipped calibration entry of a printed control.
    int fontSize = 10;
    Align align = Align::Left;
    bool bold = false;
    bool italic = false;
};

struct FormDef {
    int number;             // 1..9 for the certificate forms, 0 otherwise
    const char* className;  // "TFWel1"
    const char* caption;    // "Zaświadczenie 1"
    const char* rowId;      // "WELMINENIE 1"
    int clientWidth;
    int pageCount;
    int pictureWidth[2];  // size of each page picture in pixels
    int pictureHeight[2];
    const ControlDef* controls;
    std::size_t controlCount;
    // Base name of the page pictures ("wel1" -> obrazy/wel1_1.jpg ...); null: no picture.
    const char* pictureBase = nullptr;
    // Caption of each page's tab; null: "Strona 1", "Strona 2".
    const char* pageCaption[2] = {nullptr, nullptr};
};

// File name of a page picture in the picture folder ("wel1_2.jpg"); the
// generators write it under this name and the forms read it.
inline std::string pictureFile(const FormDef& def, int page) {
    return std::string(def.pictureBase ? def.pictureBase : "") + "_" + std::to_string(page) + ".jpg";
}

}  // namespace forms
