// The preview blank's own reader gives what Qt's reader gives, for the shipped
// picture, its variants, and files it leaves to Qt.
#include <gtest/gtest.h>

#include <QBuffer>
#include <QByteArray>
#include <QFile>
#include <QImage>

#include <cstring>
#include <functional>
#include <string>

#include "support/TestEnv.h"
#include "render/BlankImage.h"

namespace {

// Reads the staged picture whole. A file that cannot be opened gives an empty array, which the
// size assertion below then rejects.
QByteArray shippedBlank() {
    QFile f(QStringLiteral(WEL_STAGE_DIR "/grafika/wel1_prw.bmp"));
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Writes v little-endian over the four bytes starting at offset at, the way the BMP header stores
// its fields: 0x01020304 becomes the bytes 04 03 02 01.
void put32(QByteArray& b, int at, quint32 v) {
    for (int i = 0; i < 4; ++i) b[at + i] = char((v >> (8 * i)) & 0xff);
}
quint32 get32(const QByteArray& b, int at) {
    quint32 v = 0;
    // Builds the value from the highest byte down, so the bytes 04 03 02 01 read back as
    // 0x01020304.
    for (int i = 3; i >= 0; --i) v = v << 8 | uchar(b[at + i]);
    return v;
}

TEST(BlankImage, ReadsAsQtReadsEveryVariant) {
    const QByteArray shipped = shippedBlank();
    // The file must be longer than a 14-byte file header, a 40-byte info header and a 256-entry
    // palette of 4 bytes per entry: 14 + 40 + 1024 = 1078.
    ASSERT_GT(shipped.size(), 1078);
    // Bytes 10, 18 and 22 of a BMP header hold the pixel data offset, the width and the height.
    const int offset = int(get32(shipped, 10));
    const int width = int(get32(shipped, 18)), height = int(get32(shipped, 22));
    // There is one byte per pixel, and each row is padded to a multiple of four bytes: a width of
    // 5 gives a stride of 8.
    const int stride = (width + 3) & ~3;
    ASSERT_GT(height, 0);

    const struct {
        const char* name;
        std::function<QByteArray(QByteArray)> make;
        bool ownReader;  // read by the fast path
    } cases[] = {
        {"shipped", [](QByteArray b) { return b; }, true},
        {"rows stored top down",
         [&](QByteArray b) {
             // Copies the rows in reverse order and stores the height negated, which BMP reads as
             // rows stored top down, so the decoded picture must match the shipped one.
             QByteArray flipped = b;
             for (int y = 0; y < height; ++y)
                 std::memcpy(flipped.data() + offset + y * stride, b.constData() + offset + (height - 1 - y) * stride,
                             size_t(stride));
             put32(flipped, 22, quint32(-height));
             return flipped;
         },
         true},
        {"palette count written out", [](QByteArray b) { put32(b, 46, 256); return b; }, true},
        {"cut inside the pixels", [&](QByteArray b) { return b.left(offset + stride * height / 2); }, false},
        {"pixels said to start past the end", [&](QByteArray b) { put32(b, 10, quint32(b.size())); return b; }, false},
        {"a sixteen-colour palette", [](QByteArray b) { put32(b, 46, 16); return b; }, false},
        {"compressed", [](QByteArray b) { put32(b, 30, 1); return b; }, false},
        {"not a picture", [](QByteArray) { return QByteArray("BMnot a picture at all"); }, false},
        {"empty", [](QByteArray) { return QByteArray(); }, false},
        {"a PNG under the BMP's name",
         [](QByteArray b) {
             QImage img;
             img.loadFromData(b, "BMP");
             QByteArray png;
             QBuffer buf(&png);
             buf.open(QIODevice::WriteOnly);
             img.save(&buf, "PNG");
             return png;
         },
         false},
    };
    testenv::TempDataHome dir;
    for (const auto& c : cases) {
        const QString path = QString::fromStdString(dir.path(std::string(c.name) + ".bmp"));
        {
            // The inner scope closes the file, so all of it is written before either reader opens
            // it.
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << c.name;
            f.write(c.make(shipped));
        }
        const QImage own = render::loadBlank(path);
        const QImage qt(path);
        // Format, size and palette size must agree in every case, including the ones the fast path
        // hands to Qt.
        EXPECT_EQ(own.format(), qt.format()) << c.name;
        EXPECT_EQ(own.size(), qt.size()) << c.name;
        EXPECT_EQ(own.colorCount(), qt.colorCount()) << c.name;
        if (c.ownReader) {
            EXPECT_EQ(own, qt) << c.name;
            EXPECT_EQ(own.format(), QImage::Format_Indexed8) << c.name;
            EXPECT_EQ(own.size(), QSize(width, height)) << c.name;
        }
        // Files left to Qt may be read in part, the rest of the picture undefined.
    }
    // A path with no file behind it gives a null image.
    EXPECT_TRUE(render::loadBlank(QString::fromStdString(dir.path("missing.bmp"))).isNull());
}

}  // namespace
