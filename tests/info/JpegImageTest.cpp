// The About picture's JPEG decoding: the stored picture decodes, damaged data gives an
// empty picture without ending the program.
#include <gtest/gtest.h>

#include "info/JpegImage.h"
#include "resources/about/AboutPicture.h"

namespace {

TEST(JpegImage, StoredPictureDecodesAtItsNaturalSize) {
    const QByteArray jpeg = about::AboutPictureJpeg();
    ASSERT_GT(jpeg.size(), 1000);
    const QImage image = info::DecodeJpeg(jpeg);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(433, 553));
    // The product name stands on a dark blue header band.
    const QColor header = image.pixelColor(4, 4);
    EXPECT_LT(header.red(), 80);
    EXPECT_GT(header.blue(), header.red() + 40);
}

TEST(JpegImage, DamagedDataGivesAnEmptyPicture) {
    const QByteArray good = about::AboutPictureJpeg();
    ASSERT_FALSE(good.isEmpty());
    // A stray marker in the middle of the scan data, as a damaged copy would have.
    QByteArray strayMarker = good;
    strayMarker[good.size() / 2] = '\xFF';
    strayMarker[good.size() / 2 + 1] = '\xC4';
    QByteArray earlyEnd = good;
    earlyEnd[good.size() / 2] = '\xFF';
    earlyEnd[good.size() / 2 + 1] = '\xD9';
    // A frame header that claims an absurd size.
    QByteArray huge = good;
    const qsizetype sof = good.indexOf(QByteArray("\xFF\xC0", 2));
    ASSERT_GT(sof, 0);
    huge[sof + 5] = '\xFF';  // height, high byte
    huge[sof + 7] = '\xFF';  // width, high byte
    QByteArray noHeaderMarker = good;
    noHeaderMarker[1] = '\x00';
    const struct {
        const char* what;
        QByteArray data;
    } cases[] = {
        {"empty", QByteArray()},
        {"start marker only", good.left(2)},
        {"header cut off", good.left(100)},
        {"cut off halfway", good.left(good.size() / 2)},
        {"end marker missing", good.left(good.size() - 2)},
        {"stray marker in the scan", strayMarker},
        {"end marker in the middle", earlyEnd},
        {"absurd frame size", huge},
        {"no start marker", noHeaderMarker},
        {"not a JPEG", QByteArray("\x89PNG\r\n\x1a\n but not really an image", 35)},
        {"zeros", QByteArray(4096, '\0')},
    };
    for (const auto& c : cases) EXPECT_TRUE(info::DecodeJpeg(c.data).isNull()) << c.what;
    // The decoder is left fit for the next picture.
    EXPECT_FALSE(info::DecodeJpeg(good).isNull());
}

}  // namespace
