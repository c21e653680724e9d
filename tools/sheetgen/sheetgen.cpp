// Draws the preview background: a white sheet of 883 x 1314 pixels at (74, 74)
// with a thin border and a soft shadow on a grey desk, 1031 x 1462 in all, as
// an 8-bit grey BMP. Usage: sheetgen OUTPUT.bmp
#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <iostream>

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: sheetgen OUTPUT.bmp\n";
        return 2;
    }
    QGuiApplication app(argc, argv);
    const int margin = 74, width = 883, height = 1314;
    QImage img(margin * 2 + width, margin * 2 + height, QImage::Format_RGB32);
    img.fill(QColor(0x80, 0x80, 0x80));
    {
        QPainter p(&img);
        // Shadow down and to the right, darker towards the sheet.
        for (int i = 8; i >= 1; --i) {
            int g = 0x80 - (9 - i) * 6;
            p.fillRect(margin + i, margin + i, width, height, QColor(g, g, g));
        }
        p.fillRect(margin, margin, width, height, Qt::white);
        p.setPen(QColor(0x60, 0x60, 0x60));
        p.drawRect(margin - 1, margin - 1, width + 1, height + 1);
    }
    // Grey only: one byte a pixel keeps the file small.
    QVector<QRgb> greys;
    for (int i = 0; i < 256; ++i) greys << qRgb(i, i, i);
    QImage out = img.convertToFormat(QImage::Format_Indexed8, greys);
    if (!out.save(QString::fromLocal8Bit(argv[1]), "BMP")) {
        std::cerr << "sheetgen: cannot write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
