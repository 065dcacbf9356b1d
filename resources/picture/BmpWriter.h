// Writes an image as an uncompressed 24-bit Windows bitmap (bottom-up rows, BGR, each row
// padded to 4 bytes), the form the process picture's drawing is kept in.
#pragma once

#include <QByteArray>
#include <QImage>

namespace art {

QByteArray EncodeBmp24(const QImage& image);

}  // namespace art
