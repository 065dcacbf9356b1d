/*
 * Parses a RIFF AVI held whole in memory and decodes every frame of its first video stream at
 * once. Span bounds each read. ForEachChunk walks chunk lists, ReadHeaderList and ReadStreamList
 * take the first video stream's bitmap format, and CollectFrames gathers that stream's frame
 * chunks from the movi list. DecodeFrame then turns each chunk into a 32-bit image. Frames are
 * decoded in file order onto one running image and index buffer, so RLE8 frames and empty chunks
 * build on the frame before.
 */
#include "monitor/AviClip.h"

#include <QFile>
#include <cstdint>
#include <cstring>

namespace picture {

namespace {

// Limits far above what a frame sheet needs; they keep a bad header from asking for
// gigabytes.
constexpr qint64 kMaxFileSize = 64 * 1024 * 1024;
// Bounds each side in ReadBitmapInfo, so the index buffer holds at most 4096 * 4096 bytes.
constexpr int32_t kMaxSide = 4096;
// A clip with more frame chunks than this is refused, not cut short.
constexpr size_t kMaxFrames = 10000;

constexpr uint32_t kBiRgb = 0;
constexpr uint32_t kBiRle8 = 1;

// A byte range of the file that every read stays inside.
struct Span {
    const uint8_t* data = nullptr;
    size_t size = 0;

    // Written as count <= size - offset so that offset + count cannot wrap around; offset <= size
    // is tested first so the subtraction cannot underflow. Example: with size 10, has(8, 2) is
    // true and has(8, 3) is false.
    bool has(size_t offset, size_t count) const { return offset <= size && count <= size - offset; }
    // Little-endian, as RIFF stores integers; u32, u16, tag and sub check no bounds themselves, so
    // callers test has() first.
    uint32_t u32(size_t offset) const {
        return uint32_t(data[offset]) | uint32_t(data[offset + 1]) << 8 |
               uint32_t(data[offset + 2]) << 16 | uint32_t(data[offset + 3]) << 24;
    }
    uint16_t u16(size_t offset) const {
        return static_cast<uint16_t>(data[offset] | data[offset + 1] << 8);
    }
    bool tag(size_t offset, const char* fourcc) const {
        return std::memcmp(data + offset, fourcc, 4) == 0;
    }
    Span sub(size_t offset, size_t count) const { return {data + offset, count}; }
};

struct Chunk {
    // Four-character id plus a terminating zero.
    char id[5] = {};
    Span body;
};

// Walks the chunks of a RIFF list body. False when a chunk claims more bytes than its
// list holds; the pad byte after an odd-sized chunk may be missing only at the very end.
template <typename Visit>
bool ForEachChunk(Span list, Visit visit) {
    size_t at = 0;
    while (at < list.size) {
        if (!list.has(at, 8)) return false;
        Chunk chunk;
        std::memcpy(chunk.id, list.data + at, 4);
        const uint32_t size = list.u32(at + 4);
        if (!list.has(at + 8, size)) return false;
        chunk.body = list.sub(at + 8, size);
        if (!visit(chunk)) return false;
        // Skips header, body and pad byte; an odd last chunk without its pad leaves at one past
        // list.size, which ends the loop normally.
        at += 8 + size + (size & 1u);
    }
    return true;
}

bool IsList(const Chunk& c, const char* type) {
    // A list's body starts with its four-character list type, which must exist before it is
    // compared.
    return std::memcmp(c.id, "LIST", 4) == 0 && c.body.has(0, 4) && c.body.tag(0, type);
}

struct VideoFormat {
    bool found = false;
    int stream = -1;
    int32_t width = 0;
    int32_t height = 0;  // negative: rows stored top-down
    int bitCount = 0;
    uint32_t compression = 0;
    QList<QRgb> palette;
};

bool ReadBitmapInfo(Span strf, VideoFormat& fmt) {
    if (!strf.has(0, 40)) return false;
    const uint32_t headerSize = strf.u32(0);
    // headerSize is also where the palette starts, so it must cover the 40-byte header and lie
    // inside the strf chunk.
    if (headerSize < 40 || headerSize > strf.size) return false;
    fmt.width = static_cast<int32_t>(strf.u32(4));
    fmt.height = static_cast<int32_t>(strf.u32(8));
    fmt.bitCount = strf.u16(14);
    fmt.compression = strf.u32(16);
    const uint32_t colorsUsed = strf.u32(32);
    if (fmt.width <= 0 || fmt.width > kMaxSide) return false;
    if (fmt.height == 0 || fmt.height > kMaxSide || fmt.height < -kMaxSide) return false;
    const bool rgb24 = fmt.bitCount == 24 && fmt.compression == kBiRgb;
    const bool pal8 =
        fmt.bitCount == 8 && (fmt.compression == kBiRgb || fmt.compression == kBiRle8);
    if (!rgb24 && !pal8) return false;
    if (fmt.compression == kBiRle8 && fmt.height < 0) return false;  // RLE is bottom-up only
    if (pal8) {
        // A colours-used of 0 stands for a full palette of 256 four-byte entries, needing
        // headerSize + 1024 bytes.
        const uint32_t colors = colorsUsed == 0 ? 256 : colorsUsed;
        if (colors > 256 || !strf.has(headerSize, size_t(colors) * 4)) return false;
        for (uint32_t i = 0; i < colors; ++i) {
            const size_t p = headerSize + size_t(i) * 4;  // blue, green, red, reserved
            fmt.palette << qRgb(strf.data[p + 2], strf.data[p + 1], strf.data[p]);
        }
    }
    return true;
}

bool ReadStreamList(Span strl, int streamNumber, VideoFormat& fmt) {
    bool video = false;
    Span strf;
    bool haveStrf = false;
    // The strl body starts with its list type; the caller's IsList test guarantees those 4 bytes
    // before sub skips them.
    const bool ok = ForEachChunk(strl.sub(4, strl.size - 4), [&](const Chunk& c) {
        if (std::memcmp(c.id, "strh", 4) == 0) {
            if (!c.body.has(0, 4)) return false;
            video = c.body.tag(0, "vids");
        } else if (std::memcmp(c.id, "strf", 4) == 0) {
            strf = c.body;
            haveStrf = true;
        }
        return true;
    });
    if (!ok) return false;
    // streamNumber counts every stream list, sound included, so fmt.stream is the number that the
    // video's frame chunks carry.
    if (!video || fmt.found) return true;  // other streams (sound) are skipped
    if (!haveStrf || !ReadBitmapInfo(strf, fmt)) return false;
    fmt.found = true;
    fmt.stream = streamNumber;
    return true;
}

bool ReadHeaderList(Span hdrl, VideoFormat& fmt) {
    int streamNumber = 0;
    return ForEachChunk(hdrl.sub(4, hdrl.size - 4), [&](const Chunk& c) {
        if (!IsList(c, "strl")) return true;
        return ReadStreamList(c.body, streamNumber++, fmt);
    });
}

// The frame chunks of the video stream, in file order ("00db" raw, "00dc" compressed),
// also inside "rec " lists.
bool CollectFrames(Span list, const VideoFormat& fmt, std::vector<Span>& frames) {
    // Frame chunk ids start with the stream number as two decimal digits; stream 1 gives "01db" or
    // "01dc".
    const char digits[2] = {char('0' + fmt.stream / 10), char('0' + fmt.stream % 10)};
    return ForEachChunk(list, [&](const Chunk& c) {
        // Frames inside a "rec " list join the same vector in place, which keeps file order.
        if (IsList(c, "rec ")) return CollectFrames(c.body.sub(4, c.body.size - 4), fmt, frames);
        if (c.id[0] != digits[0] || c.id[1] != digits[1]) return true;
        if (std::memcmp(c.id + 2, "db", 2) != 0 && std::memcmp(c.id + 2, "dc", 2) != 0) return true;
        if (frames.size() >= kMaxFrames) return false;
        frames.push_back(c.body);
        return true;
    });
}

size_t Stride(int width, int bitCount) {
    // Rows are padded to a multiple of 4 bytes. Example: width 13 at 24 bits is 312 bits, rounded
    // up to 320, a stride of 40 bytes.
    return ((size_t(width) * bitCount + 31) / 32) * 4;
}

// RLE8: pairs of (count, index); a zero count escapes to end of line (0), end of frame
// (1), a jump (2, dx, dy) or a literal run (n >= 3 indices, padded to a 16-bit boundary).
// Pixels a frame does not write keep the previous frame's index.
bool DecodeRle8(Span in, int width, int height, std::vector<uint8_t>& pixels) {
    size_t at = 0;
    int x = 0;
    int y = 0;  // row counted from the bottom
    auto put = [&](uint8_t index, int count) {
        // A run may not pass the row's end or the last row; it does not wrap. Example: width 10, x
        // 8, count 3 fails because 3 > 2.
        if (y >= height || count > width - x) return false;
        // Indices are kept in stored row order, bottom row first, matching uncompressed rows so
        // both share one palette pass.
        std::memset(pixels.data() + size_t(y) * width + x, index, size_t(count));
        x += count;
        return true;
    };
    while (at < in.size) {
        if (!in.has(at, 2)) return false;
        const uint8_t count = in.data[at];
        const uint8_t value = in.data[at + 1];
        at += 2;
        if (count > 0) {
            if (!put(value, count)) return false;
            continue;
        }
        if (value == 0) {
            x = 0;
            ++y;
        } else if (value == 1) {
            return true;
        } else if (value == 2) {
            if (!in.has(at, 2)) return false;
            x += in.data[at];
            y += in.data[at + 1];
            at += 2;
            // A jump may land exactly on the width or height; any pixel put there is then refused.
            if (x > width || y > height) return false;
        } else {
            if (!in.has(at, value)) return false;
            for (int i = 0; i < value; ++i)
                if (!put(in.data[at + i], 1)) return false;
            // Literal runs are padded to an even length, so 3 indices use 4 bytes.
            at += value + (value & 1u);
        }
    }
    return true;  // a frame may end without its end-of-frame mark
}

bool DecodeFrame(Span in, const VideoFormat& fmt, std::vector<uint8_t>& indices, QImage& image) {
    const int w = fmt.width;
    const int h = fmt.height < 0 ? -fmt.height : fmt.height;
    const bool topDown = fmt.height < 0;
    // Maps a stored row to an image row: a bottom-up file stores the last image row first, so in a
    // 100-row frame stored row 0 goes to row 99.
    auto row = [&](int stored) { return topDown ? stored : h - 1 - stored; };
    if (in.size == 0) return true;  // an empty chunk repeats the frame before it
    if (fmt.bitCount == 24) {
        const size_t stride = Stride(w, 24);
        // The whole frame must be present: h rows of stride bytes each.
        if (!in.has(0, stride * h)) return false;
        for (int r = 0; r < h; ++r) {
            // The image is Format_RGB32, so each scan line holds one QRgb per pixel.
            auto* out = reinterpret_cast<QRgb*>(image.scanLine(row(r)));
            const uint8_t* src = in.data + stride * r;
            for (int x = 0; x < w; ++x) out[x] = qRgb(src[3 * x + 2], src[3 * x + 1], src[3 * x]);
        }
        return true;
    }
    if (fmt.compression == kBiRle8) {
        if (!DecodeRle8(in, w, h, indices)) return false;
    } else {
        const size_t stride = Stride(w, 8);
        if (!in.has(0, stride * h)) return false;
        for (int r = 0; r < h; ++r)
            std::memcpy(indices.data() + size_t(r) * w, in.data + stride * r, w);
    }
    for (int r = 0; r < h; ++r) {
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(row(r)));
        const uint8_t* src = indices.data() + size_t(r) * w;
        for (int x = 0; x < w; ++x) {
            // An index past a palette of fewer than 256 colours refuses the frame, and so the
            // whole clip.
            if (src[x] >= fmt.palette.size()) return false;
            out[x] = fmt.palette[src[x]];
        }
    }
    return true;
}

}  // namespace

std::optional<AviClip> AviClip::Open(const QString& path) {
    QFile file(path);
    // Files above 64 MiB are refused before any byte is read.
    if (!file.open(QIODevice::ReadOnly) || file.size() > kMaxFileSize) return std::nullopt;
    return Parse(file.readAll());
}

std::optional<AviClip> AviClip::Parse(const QByteArray& bytes) {
    const Span file{reinterpret_cast<const uint8_t*>(bytes.constData()), size_t(bytes.size())};
    if (!file.has(0, 12) || !file.tag(0, "RIFF") || !file.tag(8, "AVI ")) return std::nullopt;
    const uint32_t riffSize = file.u32(4);
    // riffSize counts from offset 8, form type included; it must be at least 4 for the sub below,
    // and bytes after it are ignored.
    if (riffSize < 4 || !file.has(8, riffSize)) return std::nullopt;  // truncated

    VideoFormat fmt;
    bool haveHeader = false;
    bool haveMovie = false;
    std::vector<Span> chunks;
    const bool ok = ForEachChunk(file.sub(12, riffSize - 4), [&](const Chunk& c) {
        if (IsList(c, "hdrl")) {
            haveHeader = true;
            return ReadHeaderList(c.body, fmt);
        }
        if (IsList(c, "movi")) {
            // Frame chunks are only recognised through the stream number, so the header list must
            // come first.
            if (!fmt.found) return false;  // frames before their format
            haveMovie = true;
            return CollectFrames(c.body.sub(4, c.body.size - 4), fmt, chunks);
        }
        return true;
    });
    if (!ok || !haveHeader || !fmt.found || !haveMovie || chunks.empty()) return std::nullopt;

    AviClip clip;
    const int h = fmt.height < 0 ? -fmt.height : fmt.height;
    clip.size_ = QSize(fmt.width, h);
    // Both buffers outlive the loop so each frame decodes onto the previous one; zero indices
    // match the palette's first colour that current is filled with.
    std::vector<uint8_t> indices(size_t(fmt.width) * h, 0);
    QImage current(clip.size_, QImage::Format_RGB32);
    current.fill(fmt.palette.isEmpty() ? qRgb(0, 0, 0) : fmt.palette[0]);
    for (const Span& chunk : chunks) {
        if (!DecodeFrame(chunk, fmt, indices, current)) return std::nullopt;
        // copy() gives each stored frame its own pixels, as current goes on changing with the next
        // chunk.
        clip.frames_.push_back(current.copy());
    }
    return clip;
}

QImage AviClip::frame(int number) const {
    // Numbers count from 1, so 0 or anything above frameCount yields a null image.
    if (number < 1 || number > frameCount()) return {};
    return frames_[size_t(number - 1)];
}

}  // namespace picture
