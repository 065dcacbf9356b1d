// Pictures of the three pages for the documentation; taken only when
// TORAVEL_SCREENSHOT_DIR names a folder.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTabWidget>

#include "config/Fonts.h"
#include "plc/PlcSession.h"
#include "settings/Instellingen.h"
#include "tests/support/SessionDriver.h"
#include "tests/support/TestEnvironment.h"

namespace {

TEST(SettingsScreenshots, ThreePages) {
    const QString dir = qEnvironmentVariable("TORAVEL_SCREENSHOT_DIR");
    if (dir.isEmpty()) GTEST_SKIP() << "TORAVEL_SCREENSHOT_DIR not set";
    testenv::ClearConfig();
    const QFont appFont = QApplication::font();
    QApplication::setFont(config::PixelFont("MS Sans Serif", 11));
    {
        auto session = testenv::ManualSession();
        testenv::Open(*session);
        TInstelForm form(*session);
        form.show();
        QEvent activation(QEvent::WindowActivate);
        QApplication::sendEvent(&form, &activation);
        // The skid starts with empty settings registers: send the form values first, as
        // an operator would, so the Process page reads back a plausible set.
        form.BtnWriteClick();
        testenv::Settle(*session);
        const std::pair<QWidget*, const char*> pages[] = {{form.TabSheet1, "settings-process.png"},
                                                          {form.TabSheet7, "settings-graphics.png"},
                                                          {form.TabSheet2, "settings-plc.png"}};
        for (const auto& [page, file] : pages) {
            form.PageControl1->setCurrentWidget(page);
            testenv::Settle(*session);
            QApplication::sendEvent(&form, &activation);
            QCoreApplication::processEvents();
            EXPECT_TRUE(form.grab().save(QDir(dir).filePath(file)));
        }
    }
    QApplication::setFont(appFont);
}

}  // namespace
