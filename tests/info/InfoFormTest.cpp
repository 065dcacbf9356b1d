// The About window.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPixmap>
#include <cstdlib>

#include "info/Info.h"
#include "tests/support/ImageCompare.h"

namespace {

using testenv::MeanDifference;

TEST(AboutWindow, FixedWindowWithPictureAndVersionLine) {
    TInfoForm form;
    EXPECT_EQ(form.windowTitle(), "Info");
    EXPECT_EQ(form.minimumSize(), QSize(426, 549));
    EXPECT_EQ(form.maximumSize(), QSize(426, 549));
    const Qt::WindowFlags flags = form.windowFlags();
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMaximizeButtonHint);
    EXPECT_FALSE(flags & Qt::WindowMinimizeButtonHint);

    EXPECT_EQ(form.Image1->geometry(), QRect(0, 0, 433, 553));
    EXPECT_FALSE(form.Image1->hasScaledContents());
    EXPECT_EQ(form.Image1->pixmap().size(), QSize(433, 553));

    EXPECT_EQ(form.Label1->text(), "Simulatie versie 1.0   14-2-09");
    EXPECT_EQ(form.Label1->pos(), QPoint(16, 432));
    EXPECT_GE(form.Label1->width(), 350);
    EXPECT_EQ(form.Label1->height(), 33);
}

// At 200 % the window shows the picture drawn at twice the size, in the same room. A
// redrawn picture has sharp edges where an enlarged one is soft: its neighbouring pixels
// differ more.
TEST(AboutWindow, PictureDrawnAtTwiceTheSizeWhenShownLarger) {
    const QImage normal = info::AboutPicture(1);
    ASSERT_EQ(normal.size(), QSize(433, 553));
    EXPECT_EQ(normal.devicePixelRatio(), 1.0);
    auto edges = [](const QImage& image) {
        const QImage gray = image.convertToFormat(QImage::Format_Grayscale8);
        double sum = 0;
        for (int y = 0; y < gray.height(); ++y) {
            const uchar* row = gray.constScanLine(y);
            for (int x = 1; x < gray.width(); ++x) sum += std::abs(row[x] - row[x - 1]);
        }
        return sum / (gray.width() * gray.height());
    };
    const QImage enlarged =
        normal.scaled(QSize(866, 1106), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    for (qreal ratio : {1.25, 2.0}) {
        SCOPED_TRACE(ratio);
        const QImage large = info::AboutPicture(ratio);
        ASSERT_EQ(large.size(), QSize(866, 1106));
        EXPECT_EQ(large.devicePixelRatio(), 2.0);
        EXPECT_EQ(large.deviceIndependentSize(), QSizeF(433, 553));
        EXPECT_GT(edges(large), 1.15 * edges(enlarged));
        // The same picture: halved, it comes close to the normal one.
        const QImage halved =
            large.scaled(normal.size(), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LT(MeanDifference(halved, normal), 3.0);
    }
}

}  // namespace
