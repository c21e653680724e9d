/*
 * Collects control rows and the strings that their names point at, then hands out a FormDef whose
 * controls pointer aims into the builder's own vector.
 */
#include "forms/FormBuilder.h"

namespace forms {

const char* FormBuilder::keep(const std::string& s) {
    // A deque keeps earlier strings in place as it grows, so pointers handed out before stay
    // valid.
    names_.push_back(s);
    return names_.back().c_str();
}

int FormBuilder::textWidth(const char* utf8, int fontSize, bool bold) {
    int chars = 0;
    for (const char* p = utf8; p && *p; ++p)
        if ((static_cast<unsigned char>(*p) & 0xC0) != 0x80) ++chars;
    // Average advance of a proportional sans face is a little over half its size.
    int px = pixelSize(fontSize);
    // Only bytes that don't begin with binary 10 are counted, which counts UTF-8 code points. For
    // example, five characters at 10 points give pixelSize 11, then 5*11*54/100 = 29, plus 4 = 33.
    return chars * px * (bold ? 60 : 54) / 100 + 4;
}

ControlDef& FormBuilder::label(const char* name, int x, int y, const char* text, int fontSize, int w,
                               Align align, bool bold) {
    ControlDef c{name, Kind::Label, page_, x, y, w > 0 ? w : textWidth(text, fontSize, bold),
                 pixelSize(fontSize) + 4, text};
    c.fontSize = fontSize;
    c.align = align;
    c.bold = bold;
    return add(c);
}

ControlDef& FormBuilder::edit(const char* name, int x, int y, int w, int h) {
    return add(ControlDef{name, Kind::Edit, page_, x, y, w, h, ""});
}

ControlDef& FormBuilder::memo(const char* name, int x, int y, int w, int h) {
    return add(ControlDef{name, Kind::Memo, page_, x, y, w, h, ""});
}

ControlDef& FormBuilder::add(const ControlDef& c) {
    // The returned reference points into rows_, and a later add may reallocate it, so use the
    // reference before adding again.
    rows_.push_back(c);
    return rows_.back();
}

const FormDef& FormBuilder::finish() {
    // Adding rows after finish can move this buffer.
    def_.controls = rows_.data();
    def_.controlCount = rows_.size();
    return def_;
}

}  // namespace forms
