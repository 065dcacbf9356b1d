// The animation clip: the three frame encodings the reader knows, damaged files that must
// be refused without a crash, and what the animations show without the frames they need.
#include <gtest/gtest.h>

#include <QFile>
#include <QTemporaryDir>
#include <QtEndian>

#include "config/DataDir.h"
#include "monitor/AviClip.h"
#include "monitor/ClipVariant.h"
#include "monitor/PictureWidgets.h"
#include "monitor/ProcessPicture.h"
#include "resources/picture/AviWriter.h"
#include "resources/picture/ClipFrames.h"
#include "resources/picture/PictureLayout.h"

using picture::AviClip;

namespace {

// Four colours, one for each pixel index 0 to 3 that Frames writes, so a decoded pixel can be
// checked against kPalette[i].
const QList<QRgb> kPalette = {qRgb(236, 245, 255), qRgb(255, 0, 0), qRgb(0, 128, 0),
                              qRgb(0, 0, 255)};

// `count` frames of 7 x 3 (odd width: rows are padded) with a pattern that differs per
// frame and per row, so a row or frame mix-up shows.
std::vector<QImage> Frames(int count, int width = 7, int height = 3) {
    // The pattern (x / 2 + y + n) % 4 gives each pair of columns one index and shifts it by one
    // per row and per frame, so neighbouring rows and neighbouring frames differ at every pixel.
    // For example, x = 3, y = 1, n = 2 gives (1 + 1 + 2) % 4 = index 0.
    std::vector<QImage> frames;
    for (int n = 0; n < count; ++n) {
        // Indexed8 with kPalette as the colour table, so pixel() returns the palette colour and
        // can be compared directly with what any encoding decodes to.
        QImage f(width, height, QImage::Format_Indexed8);
        f.setColorTable(kPalette);
        for (int y = 0; y < height; ++y)
            for (int x = 0; x < width; ++x) f.setPixel(x, y, uint((x / 2 + y + n) % 4));
        frames.push_back(f);
    }
    return frames;
}

// Checks the count first, then every pixel of every frame by QRgb. AviClip numbers frames from 1,
// hence n + 1. An ASSERT failure leaves this helper at the first mismatch, and the test goes on.
void ExpectSameFrames(const AviClip& clip, const std::vector<QImage>& frames) {
    ASSERT_EQ(clip.frameCount(), int(frames.size()));
    for (size_t n = 0; n < frames.size(); ++n) {
        const QImage got = clip.frame(int(n) + 1);
        ASSERT_EQ(got.size(), frames[n].size());
        for (int y = 0; y < got.height(); ++y)
            for (int x = 0; x < got.width(); ++x)
                ASSERT_EQ(got.pixel(x, y), frames[n].pixel(x, y))
                    << "frame " << n + 1 << " at " << x << "," << y;
    }
}

QString WriteFile(const QTemporaryDir& dir, const QByteArray& bytes,
                  const QString& name = "Skid6.avi") {
    const QString path = dir.filePath(name);
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::Truncate);
    file.write(bytes);
    return path;
}

// The same three frames go through each of the three encodings. SCOPED_TRACE names the encoding by
// its number when a check fails.
TEST(PictureClip, ReadsEveryFrameEncoding) {
    const std::vector<QImage> frames = Frames(3);
    for (art::AviEncoding e :
         {art::AviEncoding::Raw8, art::AviEncoding::Rle8, art::AviEncoding::Rgb24}) {
        SCOPED_TRACE(int(e));
        const std::optional<AviClip> clip = AviClip::Parse(art::EncodeAvi(frames, e));
        ASSERT_TRUE(clip);
        EXPECT_EQ(clip->frameSize(), QSize(7, 3));
        ExpectSameFrames(*clip, frames);
    }
}

// RLE8 with literal runs and jumps: the second frame jumps over pixels it leaves as the
// first frame had them.
TEST(PictureClip, Rle8LiteralRunsAndJumpsKeepTheFrameBefore) {
    // 4 x 2, bottom row first. Frame 1: bottom 1 2 3 1 (literal run), top all 2.
    const QByteArray first = QByteArray::fromHex(
        "0004"
        "01020301"
        "0000"
        "0402"
        "0001");
    // Frame 2: jump right 2, paint two 3s, end of line; top row untouched.
    const QByteArray second = QByteArray::fromHex(
        "00020200"
        "0203"
        "0001");
    // The two hand-written frames become a 4 x 2 clip with kPalette. In BMP RLE8, "00 04" opens a
    // literal run of four indices, "00 00" ends the line, "04 02" paints four pixels of index 2,
    // "00 02 02 00" moves right 2 and up 0, and "00 01" ends the frame.
    const QByteArray file = art::BuildAvi(QSize(4, 2), 8, 1, kPalette, {first, second});
    const std::optional<AviClip> clip = AviClip::Parse(file);
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->frameCount(), 2);
    const QImage a = clip->frame(1);
    const QImage b = clip->frame(2);
    // Rows are stored bottom row first, so the first row in the data is QImage row 1 here.
    EXPECT_EQ(a.pixel(0, 1), kPalette[1]);
    EXPECT_EQ(a.pixel(2, 1), kPalette[3]);
    EXPECT_EQ(a.pixel(3, 0), kPalette[2]);
    EXPECT_EQ(b.pixel(0, 1), kPalette[1]);  // jumped over: kept
    // x = 1 was also jumped over, so it keeps index 2 from frame 1's literal run.
    EXPECT_EQ(b.pixel(1, 1), kPalette[2]);
    EXPECT_EQ(b.pixel(2, 1), kPalette[3]);
    EXPECT_EQ(b.pixel(3, 1), kPalette[3]);
    // Frame 2 ended the line and then the frame, so the whole top row keeps the four 2s of frame
    // 1.
    EXPECT_EQ(b.pixel(0, 0), kPalette[2]);
}

// The whole file is parsed first, so each refusal can only come from the cut. Every prefix from 0
// bytes up to one byte short must fail, and the ASSERT stops at the first prefix that is accepted.
TEST(PictureClip, EveryTruncationIsRefused) {
    const QByteArray good = art::EncodeAvi(Frames(3), art::AviEncoding::Rle8);
    ASSERT_TRUE(AviClip::Parse(good));
    for (int cut = 0; cut < good.size(); ++cut)
        ASSERT_FALSE(AviClip::Parse(good.left(cut))) << "cut at " << cut;
}

// Each row damages one field of a valid two-frame file, or builds a small bad RLE frame, and each
// must be refused.
TEST(PictureClip, MalformedFilesAreRefused) {
    const QByteArray raw = art::EncodeAvi(Frames(2), art::AviEncoding::Raw8);
    const QByteArray rle = art::EncodeAvi(Frames(2), art::AviEncoding::Rle8);
    // Skipping the chunk id and its 32-bit size lands on the BITMAPINFOHEADER. In that header, +4
    // is the width, +8 the height, +14 the bit count, +16 the compression and +32 the number of
    // colours used.
    const int strf = int(raw.indexOf("strf")) + 8;  // the bitmap header
    // "00db" is the id of an uncompressed frame chunk of stream 0, and +8 lands on its first pixel
    // byte.
    const int firstFrame = int(raw.indexOf("00db")) + 8;
    // The bytes are taken by value, so each row damages its own copy and raw stays intact for the
    // next row.
    auto put32 = [](QByteArray bytes, int at, uint32_t v) {
        qToLittleEndian(v, bytes.data() + at);
        return bytes;
    };
    auto put16 = [](QByteArray bytes, int at, uint16_t v) {
        qToLittleEndian(v, bytes.data() + at);
        return bytes;
    };
    struct Row {
        const char* what;
        QByteArray bytes;
    };
    // Some worked rows: the short frame claims 8 bytes, but three 7-pixel rows padded to 8 bytes
    // need 24. "00020905" jumps 9 right and 5 up in a 4 x 2 frame. "000401" promises four literal
    // pixels and gives one. On a 1 x 1 frame, "0000 0101" ends the only row and then paints a
    // second row. A first byte of 9 reads as a run count of 9, wider than the 7-pixel row.
    const std::vector<Row> rows = {
        {"empty", {}},
        {"not RIFF", QByteArray(raw).replace(0, 4, "RIFX")},
        {"not AVI", QByteArray(raw).replace(8, 4, "WAVE")},
        {"no movie list", QByteArray(raw).replace(raw.indexOf("movi"), 4, "junk")},
        {"no header list", QByteArray(raw).replace(raw.indexOf("hdrl"), 4, "junk")},
        {"video stream missing", QByteArray(raw).replace(raw.indexOf("vids"), 4, "auds")},
        {"chunk longer than its list", put32(raw, raw.indexOf("strf") + 4, 0xFFFFFFF0u)},
        {"zero width", put32(raw, strf + 4, 0)},
        {"huge height", put32(raw, strf + 8, 1u << 20)},
        {"16-bit frames", put16(raw, strf + 14, 16)},
        {"unknown compression", put32(raw, strf + 16, 2)},
        {"palette larger than 256", put32(raw, strf + 32, 300)},
        {"palette beyond the format chunk", put32(raw, strf + 32, 200)},
        {"pixel outside the palette", QByteArray(raw).replace(firstFrame, 1, "\x09")},
        {"frame shorter than its rows", put32(raw, raw.indexOf("00db") + 4, 8)},
        {"RLE run past the row end", QByteArray(rle).replace(rle.indexOf("00dc") + 8, 1, "\x09")},
        {"RLE jump past the frame",
         art::BuildAvi(QSize(4, 2), 8, 1, kPalette, {QByteArray::fromHex("00020905")})},
        {"RLE literal run cut short",
         art::BuildAvi(QSize(4, 2), 8, 1, kPalette, {QByteArray::fromHex("000401")})},
        {"RLE rows past the top",
         art::BuildAvi(QSize(1, 1), 8, 1, kPalette, {QByteArray::fromHex("000001010000")})},
    };
    // EXPECT rather than ASSERT, so every row that is wrongly accepted is reported.
    for (const Row& row : rows) EXPECT_FALSE(AviClip::Parse(row.bytes)) << row.what;
}

// Neither a missing file nor a file cut in half loads. Even after every equipment flag is set and
// the offline look is shown, no animation draws anything.
TEST(PictureClip, MissingOrDamagedClipLeavesTheAnimationsBlank) {
    QTemporaryDir dir;
    ProcessPicture pic;
    EXPECT_FALSE(pic.loadClip(dir.filePath("Skid6.avi")));
    const QByteArray good = art::EncodeAvi(Frames(3), art::AviEncoding::Raw8);
    // A half-length Raw8 file, written under the name the loader expects.
    EXPECT_FALSE(pic.loadClip(WriteFile(dir, good.left(good.size() / 2))));
    pic.updateEquipment("1111111111111111111111");
    pic.showOfflineLook();
    for (int a = 0; a < picture::kAnimCount; ++a)
        EXPECT_TRUE(pic.animation(picture::Anim(a))->isBlank()) << picture::kAnims[a].name;
}

// A 5-frame clip at the stills' size of 33 x 25 loads. Animations that ask for a frame above 5
// must come out blank rather than fail.
TEST(PictureClip, AFrameBeyondTheLastShowsBlank) {
    QTemporaryDir dir;
    ProcessPicture pic;
    ASSERT_TRUE(
        pic.loadClip(WriteFile(dir, art::EncodeAvi(Frames(5, 33, 25), art::AviEncoding::Raw8))));
    // Frame 1, which the animation shows before any update, exists in this clip.
    EXPECT_FALSE(pic.animation(picture::kKlep1)->isBlank());
    pic.updateEquipment("0010000000000000000000");  // pumps 5 and 6
    pic.updateControlSwitches("11111");             // frame 17
    EXPECT_FALSE(pic.animation(picture::kPompH1)->isBlank());
    // A stopped pump asks for frame 6, one past this clip's last frame.
    EXPECT_EQ(pic.animation(picture::kPompW)->frame(), 6);
    EXPECT_TRUE(pic.animation(picture::kPompW)->isBlank());
    EXPECT_EQ(pic.animation(picture::kProces)->frame(), 17);
    EXPECT_TRUE(pic.animation(picture::kProces)->isBlank());
}

// "@2x" goes just before the file name's extension. A doubled slash is kept, a dot in a folder
// name is not taken for an extension, and a name that only starts with a dot gets the suffix at
// its end.
TEST(PictureClip, DoubleSizeClipLiesBesideTheClip) {
    const struct {
        const char* clip;
        const char* doubled;
    } cases[] = {
        {"C:\\Program Files\\Common Files\\Skid\\Skid6.avi",
         "C:\\Program Files\\Common Files\\Skid\\Skid6@2x.avi"},
        {"/opt/toravel/share/toravel//Skid6.avi", "/opt/toravel/share/toravel//Skid6@2x.avi"},
        {"/opt/skid.v2/clip", "/opt/skid.v2/clip@2x"},
        {"/opt/skid/.clip", "/opt/skid/.clip@2x"},
    };
    for (const auto& c : cases) EXPECT_EQ(picture::DoubleSizeClipPath(c.clip), c.doubled);
}

// A picture shown larger takes the stills of the double-size clip, but only one that fits
// the clip exactly; any other is passed over for the clip's own stills.
TEST(PictureClip, APictureShownLargerTakesTheDoubleSizeClipOnlyWhenItFits) {
    // Exactly twice the 33 x 25 stills, with the same three frames.
    const QByteArray doubled = art::EncodeAvi(Frames(3, 66, 50), art::AviEncoding::Rle8);
    const struct {
        const char* what;
        qreal ratio;
        std::optional<QByteArray> variant;
        bool taken;
    } cases[] = {
        {"at 100 %", 1.0, doubled, false},
        {"at 200 % without it", 2.0, std::nullopt, false},
        {"at 200 %", 2.0, doubled, true},
        {"at 125 %", 1.25, doubled, true},
        {"one and a half times the size", 2.0,
         art::EncodeAvi(Frames(3, 50, 38), art::AviEncoding::Raw8), false},
        {"twice as wide only", 2.0, art::EncodeAvi(Frames(3, 66, 25), art::AviEncoding::Raw8),
         false},
        {"fewer frames", 2.0, art::EncodeAvi(Frames(2, 66, 50), art::AviEncoding::Raw8), false},
        {"damaged", 2.0, doubled.left(doubled.size() - 9), false},
    };
    // A ratio above 1 takes the variant only when it has the same frame count and exactly twice
    // both sides. A damaged variant, one of another size, or too few frames falls back to the
    // plain clip.
    const std::vector<QImage> small = Frames(3, 33, 25);
    const std::vector<QImage> large = Frames(3, 66, 50);
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh folder for each case, so a variant written for one case cannot be found by the
        // next.
        QTemporaryDir dir;
        const QString clip = WriteFile(dir, art::EncodeAvi(small, art::AviEncoding::Raw8));
        if (c.variant) WriteFile(dir, *c.variant, "Skid6@2x.avi");
        const auto frames = picture::LoadClipFrames(clip, c.ratio);
        ASSERT_TRUE(frames);
        ASSERT_EQ(frames->size(), 3u);
        const std::vector<QImage>& expected = c.taken ? large : small;
        for (size_t n = 0; n < 3; ++n) {
            const QImage& f = (*frames)[n];
            // Stills taken from the variant carry ratio 2, the variant's own factor, even when the
            // screen asks for 1.25.
            EXPECT_EQ(f.devicePixelRatio(), c.taken ? 2.0 : 1.0);
            // Either way the still takes 33 x 25 logical pixels, so the layout does not change.
            EXPECT_EQ(f.deviceIndependentSize(), QSizeF(33, 25));
            ASSERT_EQ(f.size(), expected[n].size());
            // Compared as RGB32, so only colours count and not the image format the loader
            // returns.
            EXPECT_EQ(f.convertToFormat(QImage::Format_RGB32),
                      expected[n].convertToFormat(QImage::Format_RGB32));
        }
    }
    // Without the clip itself there is nothing to show, double-size clip or not.
    QTemporaryDir dir;
    // Only the variant is on disk. LoadClipFrames still refuses, because the plain clip is what it
    // starts from.
    WriteFile(dir, doubled, "Skid6@2x.avi");
    EXPECT_FALSE(picture::LoadClipFrames(dir.filePath("Skid6.avi"), 2.0));
}

// A still drawn at twice the size takes the room of one of normal size, centred as before.
TEST(PictureClip, AStillDrawnLargerTakesTheRoomOfOne) {
    // 66 x 50 at ratio 2 takes 33 x 25 logical pixels.
    QImage still(66, 50, QImage::Format_ARGB32);
    still.fill(qRgb(0, 0, 255));
    still.setDevicePixelRatio(2);
    QWidget panel;
    picture::PictureAnimation anim("AnimKlep1", picture::kKlep1, &panel);
    // 37 logical pixels wide, so a 33-wide still is centred with (37 - 33) / 2 = 2 columns on each
    // side: blue at columns 2 to 34, none at 35 and 36. Its 25 rows fill the full height down to
    // row 24.
    anim.setGeometry(0, 0, 37, 25);
    anim.setSheet(std::make_shared<const std::vector<QImage>>(std::vector<QImage>{still}));
    ASSERT_TRUE(anim.showFrame(1));
    const QImage shown = anim.grab().toImage();
    for (int x = 0; x < 37; ++x) {
        SCOPED_TRACE(x);
        EXPECT_EQ(shown.pixel(x, 12) == qRgb(0, 0, 255), x >= 2 && x < 35);
        EXPECT_EQ(shown.pixel(x, 24) == qRgb(0, 0, 255), x >= 2 && x < 35);
    }
}

// The clip the build draws: 18 stills of 33 x 25, a symbol on every frame the picture uses
// and nothing on the others.
TEST(PictureClip, BuiltClipHoldsTheFrameSheet) {
    // The clip found in the default common folder, which must match what DrawClipFrames draws,
    // pixel for pixel.
    const std::optional<AviClip> clip = AviClip::Open(config::ClipPath(config::DefaultCommonDir()));
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->frameCount(), picture::kClipFrameCount);
    EXPECT_EQ(clip->frameSize(), QSize(33, 25));
    const std::vector<QImage> drawn = art::DrawClipFrames();
    ExpectSameFrames(*clip, drawn);
    for (int n = 1; n <= picture::kClipFrameCount; ++n) {
        const QImage f = clip->frame(n);
        // A frame counts as showing a symbol when any pixel differs from its top-left one.
        bool symbol = false;
        for (int y = 0; y < f.height() && !symbol; ++y)
            for (int x = 0; x < f.width() && !symbol; ++x) symbol = f.pixel(x, y) != f.pixel(0, 0);
        EXPECT_EQ(symbol, n <= 6 || n >= 16) << "frame " << n;
    }
}

// The double-size clip the build draws beside it: the same 18 stills at 66 x 50, drawn anew
// rather than each pixel doubled, with every symbol in the same place.
TEST(PictureClip, BuiltDoubleSizeClipHoldsTheSheetDrawnAtTwiceTheSize) {
    // The @2x file beside the built clip, which must hold what DrawClipFrames(2) draws.
    const std::optional<AviClip> clip =
        AviClip::Open(picture::DoubleSizeClipPath(config::ClipPath(config::DefaultCommonDir())));
    ASSERT_TRUE(clip);
    ASSERT_EQ(clip->frameCount(), picture::kClipFrameCount);
    EXPECT_EQ(clip->frameSize(), QSize(66, 50));
    ExpectSameFrames(*clip, art::DrawClipFrames(2));
    const std::vector<QImage> small = art::DrawClipFrames();
    // Each large pixel is compared with the small pixel it would be if the small still were simply
    // doubled, at (x / 2, y / 2).
    for (int n = 1; n <= picture::kClipFrameCount; ++n) {
        SCOPED_TRACE(n);
        const QImage large = clip->frame(n);
        int same = 0;
        for (int y = 0; y < large.height(); ++y)
            for (int x = 0; x < large.width(); ++x)
                same += large.pixel(x, y) == small[size_t(n - 1)].pixel(x / 2, y / 2);
        const double share = double(same) / (large.width() * large.height());
        // More than 80 % the same means it is the same picture. With 66 x 50 = 3300 pixels, that
        // allows at most 659 differing pixels.
        EXPECT_GT(share, 0.8);
        // Frames without a symbol are plain, so doubling them gives the same pixels. Only symbol
        // frames must differ: under 0.995 needs at least 17 of the 3300 pixels to differ.
        if (n <= 6 || n >= 16) {
            EXPECT_LT(share, 0.995) << "each pixel doubled";
        }
    }
}

// A BMP starts with a 14-byte file header and a 40-byte info header, 54 bytes in all. In the file,
// the width is at 18, the height at 22 and the bits per pixel at 28.
TEST(PictureClip, DrawingIsA24BitBitmapOfTheRightSize) {
    QFile bmp(":/picture/Skid.bmp");
    ASSERT_TRUE(bmp.open(QIODevice::ReadOnly));
    const QByteArray head = bmp.read(54);
    ASSERT_EQ(head.size(), 54);
    EXPECT_EQ(head.left(2), "BM");
    EXPECT_EQ(qFromLittleEndian<int32_t>(head.constData() + 18), picture::kBitmapWidth);
    EXPECT_EQ(qFromLittleEndian<int32_t>(head.constData() + 22), picture::kBitmapHeight);
    EXPECT_EQ(qFromLittleEndian<uint16_t>(head.constData() + 28), 24);
}

}  // namespace
