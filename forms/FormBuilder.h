// Helper for writing the form tables: keeps the rows and every generated name
// alive for the program's life and estimates label widths. No Qt here.
#pragma once

#include <deque>
#include <string>
#include <vector>

#include "forms/FormTable.h"

namespace forms {

class FormBuilder {
public:
    explicit FormBuilder(const FormDef& proto) : def_(proto) {}

    void page(int p) { page_ = p; }
    int currentPage() const { return page_; }

    // A name kept alive as long as the table ("ZMIENNA_Lp" + 3 + "_STR2_DATA_EDIT").
    const char* keep(const std::string& s);

    // Labels take their width from the caption when w is 0.
    ControlDef& label(const char* name, int x, int y, const char* text, int fontSize = 10, int w = 0,
                      Align align = Align::Left, bool bold = false);
    ControlDef& edit(const char* name, int x, int y, int w, int h = 21);
    ControlDef& memo(const char* name, int x, int y, int w, int h);
    ControlDef& add(const ControlDef& c);

    // Estimated pixel width of a caption at the label's font (UTF-8 text).
    static int textWidth(const char* utf8, int fontSize, bool bold);
    // Screen pixel size of a font of the given points over a page picture (0.81 of the page).
    static int pixelSize(int fontSize) { return (fontSize * 96 * 81 + 72 * 50) / (72 * 100); }

    std::vector<ControlDef>& controls() { return rows_; }
    // The finished table; the builder must outlive it (keep it in a static).
    const FormDef& finish();

private:
    FormDef def_;
    int page_ = 1;
    std::vector<ControlDef> rows_;
    std::deque<std::string> names_;
};

}  // namespace forms
