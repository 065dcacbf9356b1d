// Comparing two pictures of the same size, for tests that check a drawing rather than its
// exact pixels (a picture drawn at another size, or shrunk back).
#pragma once

#include <QImage>
#include <cstdlib>

namespace testenv {

// Mean difference per channel, 0..255: colour, and alpha when either picture has it.
inline double MeanDifference(const QImage& a, const QImage& b) {
    const bool alpha = a.hasAlphaChannel() || b.hasAlphaChannel();
    const QImage x = a.convertToFormat(QImage::Format_ARGB32);
    const QImage y = b.convertToFormat(QImage::Format_ARGB32);
    double sum = 0;
    for (int row = 0; row < x.height(); ++row)
        for (int col = 0; col < x.width(); ++col) {
            const QRgb p = x.pixel(col, row);
            const QRgb q = y.pixel(col, row);
            sum += std::abs(qRed(p) - qRed(q)) + std::abs(qGreen(p) - qGreen(q)) +
                   std::abs(qBlue(p) - qBlue(q));
            if (alpha) sum += std::abs(qAlpha(p) - qAlpha(q));
        }
    return sum / ((alpha ? 4.0 : 3.0) * x.width() * x.height());
}

}  // namespace testenv
