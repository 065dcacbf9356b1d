// Writes a RIFF AVI with one video stream: header list, one stream list, the frame chunks
// and an index. Used by the artwork generator for the process picture's clip and by the
// tests to make clips of every kind the picture reads.
#pragma once

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <vector>

namespace art {

enum class AviEncoding { Raw8, Rle8, Rgb24 };

// All frames are 8-bit indexed images of one size and one palette.
QByteArray EncodeAvi(const std::vector<QImage>& frames, AviEncoding encoding);

// One frame in the RLE8 encoding (runs only), bottom row first.
QByteArray EncodeRle8Frame(const QImage& indexed);

// The file around frame payloads that are already encoded. bitCount 8 or 24; compression
// 0 (uncompressed) or 1 (RLE8); the palette is written for 8-bit streams.
QByteArray BuildAvi(QSize size, int bitCount, uint32_t compression, const QList<QRgb>& palette,
                    const std::vector<QByteArray>& payloads);

}  // namespace art
