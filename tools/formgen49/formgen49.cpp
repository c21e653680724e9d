// Build-time generator for certificate forms 4 to 9: the blank page pictures
// (JPEG, our own drawing: the paper, a border and a line under every field)
// and the shipped calibration entries of types 4 to 9, both from the form
// tables, so every printed text lands where its control lies over the blank.
// Usage: formgen49 PICTURE_DIR SQL_OUT
#include <cstddef>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "forms/FormTables.h"
#include "forms/Wel49Tables.h"
#include "tools/common/ToolCommon.h"

namespace {

using forms::kPageHeight;
using forms::kPageWidth;

struct Rgb {
    int r, g, b;
};

class Picture {
public:
    Picture(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w) * h * 3, 255) {}
    int width() const { return w_; }
    int height() const { return h_; }
    void set(int x, int y, Rgb c) {
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        std::uint8_t* p = &px_[(static_cast<std::size_t>(y) * w_ + x) * 3];
        p[0] = clamp(c.r);
        p[1] = clamp(c.g);
        p[2] = clamp(c.b);
    }
    Rgb get(int x, int y) const {
        const std::uint8_t* p = &px_[(static_cast<std::size_t>(y) * w_ + x) * 3];
        return {p[0], p[1], p[2]};
    }
    void hline(int x1, int x2, int y, Rgb c, int dot = 0) {
        for (int x = x1; x <= x2; ++x)
            if (dot == 0 || (x - x1) % dot == 0) set(x, y, c);
    }
    void vline(int x, int y1, int y2, Rgb c) {
        for (int y = y1; y <= y2; ++y) set(x, y, c);
    }
    void rect(int x1, int y1, int x2, int y2, Rgb c) {
        hline(x1, x2, y1, c);
        hline(x1, x2, y2, c);
        vline(x1, y1, y2, c);
        vline(x2, y1, y2, c);
    }
    bool writeJpeg(const std::string& path) const {
        return toolcommon::writeJpegRgb(path, w_, h_, px_.data(), static_cast<std::size_t>(w_) * 3, 88);
    }

private:
    static std::uint8_t clamp(int v) { return static_cast<std::uint8_t>(std::min(255, std::max(0, v))); }
    int w_, h_;
    std::vector<std::uint8_t> px_;
};

// Small deterministic noise, so the blanks are the same on every build.
int noise(int x, int y) {
    std::uint32_t h = static_cast<std::uint32_t>(x) * 374761393u + static_cast<std::uint32_t>(y) * 668265263u;
    h = (h ^ (h >> 13)) * 1274126177u;
    return static_cast<int>((h ^ (h >> 16)) % 9) - 4;
}

// Light security paper: a fine guilloche of two wave families and an
// ornamental band along the edges.
void securityPaper(Picture& p) {
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            double a = std::sin(x * 0.045 + 6.0 * std::sin(y * 0.011));
            double b = std::sin(y * 0.05 + 5.0 * std::sin(x * 0.013));
            int ink = static_cast<int>(10 * std::max(0.0, std::fabs(a) - 0.85) / 0.15) +
                      static_cast<int>(8 * std::max(0.0, std::fabs(b) - 0.88) / 0.12);
            p.set(x, y, {247 - ink + noise(x, y) / 2, 245 - ink / 3, 232 - ink / 2});
        }
    const int m = 4, band = 8;
    Rgb edge{150, 160, 120};
    p.rect(m, m, p.width() - 1 - m, p.height() - 1 - m, edge);
    p.rect(m + band, m + band, p.width() - 1 - m - band, p.height() - 1 - m - band, edge);
    for (int i = 0; i < 2 * (p.width() + p.height()); ++i) {
        // a wave running round the band between the two frames
        double t = i * 0.12;
        int off = m + band / 2 + static_cast<int>(std::lround(3 * std::sin(t)));
        int w = p.width(), h = p.height();
        if (i < w) p.set(i, off, edge), p.set(i, h - 1 - off, edge);
        if (i < h) p.set(off, i, edge), p.set(w - 1 - off, i, edge);
    }
}

// Plain, near-white paper texture with a thin border.
void plainPaper(Picture& p) {
    for (int y = 0; y < p.height(); ++y)
        for (int x = 0; x < p.width(); ++x) {
            int n = noise(x, y);
            p.set(x, y, {249 + n, 248 + n, 243 + n});
        }
    p.rect(10, 10, p.width() - 11, p.height() - 11, {190, 190, 185});
}

// The ruled subject table of page 2 of form 7: a header row and seven rows,
// four columns under the column labels and the row controls.
void subjectTable(Picture& p) {
    Rgb ink{90, 90, 90};
    const int left = 21, right = p.width() - 2, top = 50, header = 80, row = 22, rows = 7;
    const int cols[] = {left, 58, 407, 639, right};
    int bottom = header + row * rows + 1;
    for (int c : cols) p.vline(c, top, bottom, ink);
    p.hline(left, right, top, ink);
    for (int r = 0; r <= rows; ++r) p.hline(left, right, header + 1 + row * r, ink);
}

// A dotted line under every field of the page, where the value is written.
void fieldLines(Picture& p, const forms::FormDef& def, int page) {
    for (std::size_t i = 0; i < def.controlCount; ++i) {
        const forms::ControlDef& c = def.controls[i];
        if (c.page != page || c.kind == forms::Kind::Label) continue;
        p.hline(c.x, std::min(c.x + c.w, p.width() - 1), c.y + c.h - 2, {70, 70, 70}, 2);
    }
}

bool writePictures(const forms::FormDef& def, const std::string& dir) {
    for (int page = 1; page <= def.pageCount; ++page) {
        Picture p(def.pictureWidth[page - 1], def.pictureHeight[page - 1]);
        if (def.number <= 6) {
            securityPaper(p);
        } else {
            plainPaper(p);
        }
        if (def.number == 7 && page == 2) {
            subjectTable(p);
        } else {
            fieldLines(p, def, page);
        }
        std::string path = dir + "/" + forms::pictureFile(def, page);
        if (!p.writeJpeg(path)) {
            std::cerr << "formgen49: cannot write " << path << "\n";
            return false;
        }
    }
    return true;
}

// Calibration entries of every printed control: the control's box over the
// picture, scaled to the page, in the control's calibration font. The tables
// themselves come from the shipped calibration schema.
void writeCalibration(const forms::FormDef& def, std::ostream& out) {
    std::string table = "Wel" + std::to_string(def.number);
    for (std::size_t i = 0; i < def.controlCount; ++i) {
        const forms::ControlDef& c = def.controls[i];
        if (!std::strstr(c.name, "_DATA_")) continue;  // screen decoration only
        double sx = double(kPageWidth) / def.pictureWidth[c.page - 1];
        double sy = double(kPageHeight) / def.pictureHeight[c.page - 1];
        int x1 = static_cast<int>(std::lround(c.x * sx));
        int y1 = static_cast<int>(std::lround(c.y * sy));
        int x2 = static_cast<int>(std::lround((c.x + c.w) * sx));
        if (x2 > kPageWidth) {
            // A fixed text at the right edge moves in whole; a field just ends there.
            if (c.kind == forms::Kind::Label) x1 = std::max(0, x1 - (x2 - kPageWidth));
            x2 = kPageWidth;
        }
        int y2 = std::min(kPageHeight, static_cast<int>(std::lround((c.y + c.h) * sy)));
        out << toolcommon::calibInsert(table, {c.name, x1, y1, x2, y2, "Times New Roman", c.fontSize,
                                               static_cast<int>(c.align), c.bold, c.italic});
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: formgen49 PICTURE_DIR SQL_OUT\n";
        return 2;
    }
    const forms::FormDef* defs[] = {&forms::wel4Def(), &forms::wel5Def(), &forms::wel6Def(),
                                    &forms::wel7Def(), &forms::wel8Def(), &forms::wel9Def()};
    std::ostringstream sql;
    for (const forms::FormDef* def : defs) {
        if (!writePictures(*def, argv[1])) return 1;
        writeCalibration(*def, sql);
    }
    std::ofstream out(argv[2], std::ios::binary | std::ios::trunc);
    out << sql.str();
    return out.good() ? 0 : 1;
}
