/*
 * Writes the 14-byte file header and the 40-byte info header (54 bytes, so the pixels start at
 * offset 54). The rows follow from the bottom up, in B, G, R order.
 */
#include "resources/picture/BmpWriter.h"

#include "resources/picture/LittleEndian.h"

namespace art {

QByteArray EncodeBmp24(const QImage& image) {
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    const int w = rgb.width();
    const int h = rgb.height();
    // Rounds each row up to a multiple of 4 bytes: width 5 needs 15 bytes and gets 16, with the
    // padding left zero.
    const int stride = (w * 3 + 3) & ~3;
    QByteArray out;
    out.append("BM", 2);
    Put32(out, uint32_t(54 + stride * h));
    Put32(out, 0);
    Put32(out, 54);
    Put32(out, 40);
    Put32(out, uint32_t(w));
    Put32(out, uint32_t(h));
    Put16(out, 1);
    Put16(out, 24);
    Put32(out, 0);
    Put32(out, uint32_t(stride * h));
    Put32(out, 3780);  // 96 dots per inch
    Put32(out, 3780);
    Put32(out, 0);
    Put32(out, 0);
    for (int y = h - 1; y >= 0; --y) {
        const auto* row = reinterpret_cast<const QRgb*>(rgb.constScanLine(y));
        QByteArray line(stride, '\0');
        for (int x = 0; x < w; ++x) {
            line[3 * x] = char(qBlue(row[x]));
            line[3 * x + 1] = char(qGreen(row[x]));
            line[3 * x + 2] = char(qRed(row[x]));
        }
        out += line;
    }
    return out;
}

}  // namespace art
