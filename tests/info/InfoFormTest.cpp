// The About window.
#include <gtest/gtest.h>

#include <QLabel>
#include <QPixmap>

#include "info/Info.h"

namespace {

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

}  // namespace
