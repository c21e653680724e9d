#include "render/BlankImage.h"

#include <QFile>
#include <QList>

#include <cstring>
#include <sys/mman.h>

namespace render {

namespace {

quint32 u32(const uchar* p) { return quint32(p[0]) | quint32(p[1]) << 8 | quint32(p[2]) << 16 | quint32(p[3]) << 24; }
quint16 u16(const uchar* p) { return quint16(p[0] | p[1] << 8); }

void unmapPixels(void* info) {
    auto* mapping = static_cast<std::pair<void*, size_t>*>(info);
    ::munmap(mapping->first, mapping->second);
    delete mapping;
}

// An image whose pixels are mapped in one go: a page faulted in one at a
// time costs more at start-up than copying the whole picture.
QImage prefaultedImage(int width, int height) {
    const qsizetype bpl = (qsizetype(width) + 3) & ~qsizetype(3);
    const size_t bytes = size_t(bpl) * size_t(height);
    void* pixels = ::mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_POPULATE, -1, 0);
    if (pixels == MAP_FAILED) return QImage(width, height, QImage::Format_Indexed8);
    return QImage(static_cast<uchar*>(pixels), width, height, bpl, QImage::Format_Indexed8, unmapPixels,
                  new std::pair<void*, size_t>(pixels, bytes));
}

// An uncompressed 8-bit BMP with a full palette, as the blanks are shipped;
// a null image for anything else.
QImage indexedBmp(const uchar* data, qint64 size) {
    constexpr qint64 kFileHeader = 14;
    if (size < kFileHeader + 40 || data[0] != 'B' || data[1] != 'M') return QImage();
    const qint64 offset = u32(data + 10);
    const qint64 infoSize = u32(data + 14);
    const qint32 width = qint32(u32(data + 18)), height = qint32(u32(data + 22));
    const quint32 colours = u32(data + 46);
    if (infoSize < 40 || u16(data + 26) != 1 || u16(data + 28) != 8 || u32(data + 30) != 0) return QImage();
    if ((colours != 0 && colours != 256) || width <= 0 || width > 32767 || height == 0 || height < -32767 ||
        height > 32767)
        return QImage();
    const qint64 palette = kFileHeader + infoSize;
    const qint64 stride = (qint64(width) + 3) & ~qint64(3);
    const int rows = height > 0 ? height : -height;
    if (palette + 256 * 4 > size || offset < palette + 256 * 4 || offset + stride * rows > size) return QImage();

    QImage image = prefaultedImage(width, rows);
    if (image.isNull()) return QImage();
    QList<QRgb> table(256);
    for (int i = 0; i < 256; ++i) {
        const uchar* entry = data + palette + 4 * i;
        table[i] = qRgb(entry[2], entry[1], entry[0]);
    }
    image.setColorTable(table);
    // Rows are stored from the bottom up unless the height is negative.
    for (int y = 0; y < rows; ++y)
        std::memcpy(image.scanLine(y), data + offset + stride * (height > 0 ? rows - 1 - y : y), size_t(width));
    return image;
}

}  // namespace

QImage loadBlank(const QString& path) {
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        const qint64 size = file.size();
        if (uchar* data = size > 0 ? file.map(0, size) : nullptr) {
            QImage image = indexedBmp(data, size);
            file.unmap(data);
            if (!image.isNull()) return image;
        }
    }
    return QImage(path);
}

}  // namespace render
