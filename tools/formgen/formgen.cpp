// Build-time generator: draws the blank page pictures of the forms from their
// tables (fixed texts where the labels stand, lines where values go, a
// border) as JPEG files, and writes the shipped calibration entries of types
// 1 to 3 as an SQL script, each entry over the place of its control.
// Usage: formgen PICTURE_DIR CALIBRATION_SQL
#include <QFontMetrics>
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "forms/FormBuilder.h"
#include "forms/FormFonts.h"
#include "forms/FormTables.h"
#include "tools/common/ToolCommon.h"

using forms::ControlDef;
using forms::FormDef;
using forms::Kind;

namespace {

bool has(const char* name, const char* part) { return std::strstr(name, part) != nullptr; }

bool writeJpeg(const QImage& source, const std::string& path) {
    const QImage img = source.convertToFormat(QImage::Format_RGB888);
    return toolcommon::writeJpegRgb(path, img.width(), img.height(), img.constBits(), std::size_t(img.bytesPerLine()), 90);
}

// One page of a blank: what the user sees behind the controls and what the
// pre-printed sheet carries.
QImage drawPage(const FormDef& def, int page) {
    const int w = def.pictureWidth[page - 1], h = def.pictureHeight[page - 1];
    QImage img(w, h, QImage::Format_RGB32);
    img.fill(QColor(253, 252, 247));
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const QColor ink(40, 40, 40);
    p.setPen(QPen(ink, 2));
    p.drawRect(QRectF(14, 14, w - 28, h - 28));
    p.setPen(QPen(ink, 0.6));
    p.drawRect(QRectF(19, 19, w - 38, h - 38));

    int minMemoY = h;
    for (std::size_t i = 0; i < def.controlCount; ++i) {
        const ControlDef& c = def.controls[i];
        if (c.page == page && c.kind == Kind::Memo && has(c.name, "_DATA_MEMO")) minMemoY = std::min(minMemoY, c.y);
    }
    for (std::size_t i = 0; i < def.controlCount; ++i) {
        const ControlDef& c = def.controls[i];
        if (c.page != page) continue;
        switch (c.kind) {
        case Kind::Label: {
            // The caption exactly where the form's label shows it.
            QFont f = forms::labelFont(c.fontSize, c.bold);
            p.setFont(f);
            p.setPen(ink);
            int width = std::max(c.w, QFontMetrics(f).horizontalAdvance(QString::fromUtf8(c.text)));
            int align = c.align == forms::Align::Center ? Qt::AlignHCenter
                        : c.align == forms::Align::Right ? Qt::AlignRight
                                                         : Qt::AlignLeft;
            p.drawText(QRect(c.x, c.y, width, c.h), align | Qt::AlignVCenter, QString::fromUtf8(c.text));
            // A dotted line above the stamp and signature captions.
            if ((has(c.name, "Pieczec") || has(c.name, "Pieczatka")) && !has(c.name, "2_STR")) {
                p.setPen(QPen(ink, 1, Qt::DotLine));
                p.drawLine(c.x - 10, c.y - 4, c.x + width + 10, c.y - 4);
                if (c.y < 300) {
                    p.setPen(QPen(QColor(150, 150, 150), 1, Qt::DashLine));
                    p.drawRoundedRect(QRect(c.x - 10, 40, width + 20, c.y - 48), 6, 6);
                }
            }
            break;
        }
        case Kind::Edit:
        case Kind::ComboBox:
            if (has(c.name, "_STR2_DATA_EDIT") && def.number == 1) {
                // The classes table: one cell per field.
                p.setPen(QPen(ink, 1));
                p.drawRect(QRect(c.x - 4, c.y - 4, c.w + 8, 30));
            } else {
                p.setPen(QPen(ink, 1, Qt::DotLine));
                p.drawLine(c.x, c.y + c.h - 2, c.x + c.w, c.y + c.h - 2);
            }
            break;
        case Kind::Memo:
            p.setPen(QPen(ink, 1));
            if (has(c.name, "_DATA_MEMO")) {
                p.drawRect(QRect(c.x, c.y, c.w, c.h));
                if (c.y == minMemoY) p.drawRect(QRect(c.x, c.y - 68, c.w, 68));  // heading cell
            }
            break;
        }
    }
    if (def.number == 1 && page == 2) p.drawRect(QRect(40, 44, 640, 50));  // heading of the classes table
    return img;
}

int scaled(int v, int from, int to) { return int(std::lround(double(v) * to / from)); }

// Revision of the entries of types 1 to 3. Revision 2 dropped the fixed texts:
// the start-up upgrade then rewrites an installed table without them.
constexpr int kCalibVersion = 2;

// The shipped calibration entries of one certificate type: every variable
// field, one entry per line of a memo. The blanks of these types carry their
// fixed texts, so printing the labels would print each of them twice.
void writeCalibration(std::ostream& out, const FormDef& def) {
    // The tables themselves come from the shipped calibration schema.
    const std::string table = "Wel" + std::to_string(def.number);
    for (std::size_t i = 0; i < def.controlCount; ++i) {
        const ControlDef& c = def.controls[i];
        const bool printed = c.kind != Kind::Label && (has(c.name, "_DATA_EDIT") || has(c.name, "_DATA_COMBOBOX") ||
                                                       has(c.name, "_DATA_MEMO"));
        if (!printed) continue;
        const int pw = def.pictureWidth[c.page - 1], ph = def.pictureHeight[c.page - 1];
        const int width = c.w;
        auto entry = [&](const std::string& name, int y, int height) {
            out << toolcommon::calibInsert(
                table, {name, scaled(c.x, pw, forms::kPageWidth), scaled(y, ph, forms::kPageHeight),
                        scaled(c.x + width, pw, forms::kPageWidth), scaled(y + height, ph, forms::kPageHeight), "Arial",
                        c.fontSize, int(c.align), c.bold, c.italic, kCalibVersion});
        };
        if (c.kind == Kind::Memo) {
            // One entry per line the memo shows; the two extra characters keep the names apart.
            const int lineH = forms::FormBuilder::pixelSize(c.fontSize) + 3;
            const int lines = std::max(1, (c.h - 4) / lineH);
            for (int l = 0; l < lines; ++l) {
                char suffix[3];
                std::snprintf(suffix, sizeof suffix, "%02d", l + 1);
                entry(std::string(c.name) + suffix, c.y + 2 + l * lineH, lineH);
            }
        } else {
            entry(c.name, c.y, c.h);
        }
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: formgen PICTURE_DIR CALIBRATION_SQL\n";
        return 2;
    }
    QGuiApplication app(argc, argv);
    const std::string dir = argv[1];
    const auto& templateTabs = forms::daneSzkolyDefs();
    struct Picture {
        const FormDef* def;
    } pictures[] = {{&forms::wel1Def()}, {&forms::wel2Def()}, {&forms::wel3Def()}, {templateTabs[3]}, {templateTabs[4]}};
    for (const Picture& pic : pictures) {
        for (int page = 1; page <= pic.def->pageCount; ++page) {
            std::string path = dir + "/" + forms::pictureFile(*pic.def, page);
            if (!writeJpeg(drawPage(*pic.def, page), path)) {
                std::cerr << "formgen: cannot write " << path << "\n";
                return 1;
            }
        }
    }
    std::ofstream sql(argv[2], std::ios::binary | std::ios::trunc);
    sql << "-- Shipped calibration entries of certificate types 1 to 3 (generated by formgen).\n";
    for (const FormDef* def : {&forms::wel1Def(), &forms::wel2Def(), &forms::wel3Def()}) writeCalibration(sql, *def);
    sql.close();
    if (!sql) {
        std::cerr << "formgen: cannot write " << argv[2] << "\n";
        return 1;
    }
    return 0;
}
