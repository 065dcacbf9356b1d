/*
 * Builds a RIFF AVI file in memory. EncodeAvi turns each indexed frame into a payload, either raw
 * rows or RLE8. BuildAvi then nests the pieces in a RIFF 'AVI ' chunk: the hdrl list (the main
 * header, then one stream list with its header and bitmap format), the movi list of frame chunks,
 * and the idx1 index. Chunk and List fill in every size field, so each header is built as a byte
 * array before it is wrapped.
 */
#include "resources/picture/AviWriter.h"

#include "resources/picture/LittleEndian.h"

#include <algorithm>

namespace art {

namespace {

void PutTag(QByteArray& out, const char* tag) {
    out.append(tag, 4);
}

// The size field counts the body without the pad byte added to an odd body: a 5-byte body takes 8
// + 5 + 1 = 14 bytes.
QByteArray Chunk(const char* id, const QByteArray& body) {
    QByteArray out;
    PutTag(out, id);
    Put32(out, uint32_t(body.size()));
    out += body;
    if (body.size() & 1) out.append('\0');
    return out;
}

QByteArray List(const char* type, const QByteArray& body) {
    QByteArray inner;
    PutTag(inner, type);
    inner += body;
    return Chunk("LIST", inner);
}

// Rows are rounded up to whole 4-byte words: 33 pixels take 36 bytes at 8 bits and 100 bytes at 24
// bits.
int Stride(int width, int bitCount) {
    return ((width * bitCount + 31) / 32) * 4;
}

QByteArray RawFrame(const QImage& indexed, AviEncoding encoding) {
    const int w = indexed.width();
    const int h = indexed.height();
    const int bits = encoding == AviEncoding::Rgb24 ? 24 : 8;
    QByteArray out(Stride(w, bits) * h, '\0');
    for (int r = 0; r < h; ++r) {
        const uchar* src = indexed.constScanLine(h - 1 - r);  // bottom row first
        char* dst = out.data() + Stride(w, bits) * r;
        for (int x = 0; x < w; ++x) {
            if (bits == 8) {
                dst[x] = char(src[x]);
            } else {
                const QRgb c = indexed.color(src[x]);
                dst[3 * x] = char(qBlue(c));
                dst[3 * x + 1] = char(qGreen(c));
                dst[3 * x + 2] = char(qRed(c));
            }
        }
    }
    return out;
}

}  // namespace

// Uses only encoded runs, each a count byte and an index byte. A row of 3,3,3,0,0 becomes 03 03 02
// 00, then 00 00 ends the line, or 00 01 ends the frame after the last row. Rows are not padded.
QByteArray EncodeRle8Frame(const QImage& indexed) {
    QByteArray out;
    const int w = indexed.width();
    const int h = indexed.height();
    for (int r = 0; r < h; ++r) {
        const uchar* src = indexed.constScanLine(h - 1 - r);
        int x = 0;
        while (x < w) {
            int run = 1;
            while (x + run < w && run < 255 && src[x + run] == src[x]) ++run;
            out.append(char(run));
            out.append(char(src[x]));
            x += run;
        }
        out.append('\0');
        out.append(r == h - 1 ? '\1' : '\0');  // end of line, end of frame after the last
    }
    return out;
}

QByteArray BuildAvi(QSize size, int bitCount, uint32_t compression, const QList<QRgb>& palette,
                    const std::vector<QByteArray>& payloads) {
    const uint32_t frames = uint32_t(payloads.size());
    const char* frameId = compression == 0 ? "00db" : "00dc";
    uint32_t largest = 0;
    for (const QByteArray& p : payloads) largest = std::max(largest, uint32_t(p.size()));

    QByteArray avih;
    Put32(avih, 100000);  // 10 frames per second; the picture never plays the clip
    Put32(avih, largest * 10);
    Put32(avih, 0);
    Put32(avih, 0x10);  // has an index
    Put32(avih, frames);
    Put32(avih, 0);
    Put32(avih, 1);
    Put32(avih, largest);
    Put32(avih, uint32_t(size.width()));
    Put32(avih, uint32_t(size.height()));
    for (int i = 0; i < 4; ++i) Put32(avih, 0);

    QByteArray strh;
    PutTag(strh, "vids");
    PutTag(strh, compression == 0 ? "DIB " : "mrle");
    Put32(strh, 0);
    Put16(strh, 0);
    Put16(strh, 0);
    Put32(strh, 0);
    // Rate over scale gives 10 frames per second, matching the 100000 microseconds in the main
    // header.
    Put32(strh, 1);   // scale
    Put32(strh, 10);  // rate
    Put32(strh, 0);
    Put32(strh, frames);
    Put32(strh, largest);
    Put32(strh, 0xFFFFFFFFu);
    Put32(strh, 0);
    Put16(strh, 0);
    Put16(strh, 0);
    Put16(strh, uint16_t(size.width()));
    Put16(strh, uint16_t(size.height()));

    const bool withPalette = bitCount == 8;
    QByteArray strf;
    Put32(strf, 40);
    Put32(strf, uint32_t(size.width()));
    // A positive height marks bottom-up rows, the order both payload encoders write.
    Put32(strf, uint32_t(size.height()));
    Put16(strf, 1);
    Put16(strf, uint16_t(bitCount));
    Put32(strf, compression);
    Put32(strf, largest);
    Put32(strf, 0);
    Put32(strf, 0);
    Put32(strf, withPalette ? uint32_t(palette.size()) : 0);
    Put32(strf, 0);
    if (withPalette) {
        for (QRgb c : palette) {
            strf.append(char(qBlue(c)));
            strf.append(char(qGreen(c)));
            strf.append(char(qRed(c)));
            strf.append('\0');
        }
    }

    const QByteArray hdrl =
        List("hdrl", Chunk("avih", avih) + List("strl", Chunk("strh", strh) + Chunk("strf", strf)));

    QByteArray movi;
    QByteArray idx1;
    for (const QByteArray& p : payloads) {
        PutTag(idx1, frameId);
        Put32(idx1, 0x10);                       // key frame
        // The 4 skips the list's own 'movi' type tag, and movi.size() already counts the earlier
        // chunks with their padding, so the first frame lies at offset 4.
        Put32(idx1, uint32_t(4 + movi.size()));  // from the "movi" tag
        Put32(idx1, uint32_t(p.size()));
        movi += Chunk(frameId, p);
    }

    QByteArray body;
    PutTag(body, "AVI ");
    body += hdrl + List("movi", movi) + Chunk("idx1", idx1);
    return Chunk("RIFF", body);
}

QByteArray EncodeAvi(const std::vector<QImage>& frames, AviEncoding encoding) {
    // The size and palette come from the first frame, so with no frames there is nothing to
    // describe and the result is empty.
    if (frames.empty()) return {};
    const QSize size = frames.front().size();
    std::vector<QByteArray> payloads;
    for (const QImage& f : frames)
        payloads.push_back(encoding == AviEncoding::Rle8 ? EncodeRle8Frame(f)
                                                         : RawFrame(f, encoding));
    const int bits = encoding == AviEncoding::Rgb24 ? 24 : 8;
    const uint32_t compression = encoding == AviEncoding::Rle8 ? 1 : 0;
    return BuildAvi(size, bits, compression, frames.front().colorTable(), payloads);
}

}  // namespace art
