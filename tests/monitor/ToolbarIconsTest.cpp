// The toolbar's pictures at 200 %: drawn anew with four times the pixels, not enlarged.
#include <gtest/gtest.h>

#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <cstdlib>

#include "monitor/ToolbarIcons.h"
#include "tests/support/ImageCompare.h"

namespace {

using testenv::MeanDifference;

TEST(ToolbarIcons, DrawnAnewAtTwiceTheSize) {
    const struct {
        const char* name;
        QIcon icon;
    } icons[] = {
        {"connect", toolbar_icons::Connect()},
        {"disconnect", toolbar_icons::Disconnect()},
        {"connection settings", toolbar_icons::ConnectionSettings()},
        {"settings", toolbar_icons::Settings()},
        {"simulation window", toolbar_icons::SimulationWindow()},
        {"simulation off", toolbar_icons::SimulationOff()},
        {"simulation on", toolbar_icons::SimulationOn()},
    };
    const QSize side(23, 23);
    for (const auto& i : icons) {
        SCOPED_TRACE(i.name);
        const QImage one = i.icon.pixmap(side, 1.0).toImage();
        const QPixmap two = i.icon.pixmap(side, 2.0);
        ASSERT_EQ(one.size(), side);
        ASSERT_EQ(two.size(), QSize(46, 46));
        EXPECT_EQ(two.devicePixelRatio(), 2.0);
        EXPECT_EQ(two.deviceIndependentSize(), QSizeF(side));
        const QImage large = two.toImage();
        // The same picture in the same place: halved, it comes close to the small one...
        const QImage halved = large.scaled(side, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_LT(MeanDifference(halved, one), 10.0);
        // ... but it is not the small one enlarged.
        const QImage enlarged =
            one.scaled(QSize(46, 46), Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
        EXPECT_GT(MeanDifference(large, enlarged), 3.0);
        // A disabled button shows its picture grayed at the same size.
        const QPixmap disabled = i.icon.pixmap(side, 2.0, QIcon::Disabled);
        EXPECT_EQ(disabled.size(), QSize(46, 46));
        EXPECT_NE(disabled.toImage(), large);
    }
}

}  // namespace
