// A picture of the resource list for the documentation; taken only when
// TORAVEL_SCREENSHOT_DIR names a folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>

#include "config/Fonts.h"
#include "info/InfoRes.h"

namespace {

TEST(InfoScreenshots, ResourceList) {
    const QString dir = qEnvironmentVariable("TORAVEL_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "TORAVEL_SCREENSHOT_DIR not set";
    const QFont appFont = QApplication::font();
    QApplication::setFont(config::PixelFont("MS Sans Serif", 11));
    {
        TInfoResForm form;
        form.show();
        form.FormActivate();
        QCoreApplication::processEvents();
        EXPECT_TRUE(form.grab().save(QDir(dir).filePath("resources.png")));
    }
    QApplication::setFont(appFont);
}

}  // namespace
