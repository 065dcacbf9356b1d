// Grabs the main window, the settings window and (above 100 %) the About window at the size
// the toolkit draws at, for the documentation. Not part of the normal run: start it with
// QT_SCALE_FACTOR=2 (the factor a chosen size of 200 % sets) and --gtest_also_run_disabled_tests;
// the PNGs go to the folder named by TORAVEL_SCREENSHOT_DIR (default: the current folder).
#include <gtest/gtest.h>

#include <QDir>
#include <QGuiApplication>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

#include "app/Station.h"
#include "info/Info.h"
#include "monitor/Hoofd.h"
#include "plc/PlcSession.h"
#include "settings/Instellingen.h"
#include "simulation/Sim.h"
#include "tests/support/SessionDriver.h"
#include "tests/support/TestEnvironment.h"

namespace {

TEST(SizeScreenshots, DISABLED_MainSettingsAndAboutWindows) {
    testenv::ClearConfig();
    InitApplication();
    const int percent = qRound(qApp->devicePixelRatio() * 100);
    const QDir dir(qEnvironmentVariable("TORAVEL_SCREENSHOT_DIR", "."));
    {
        Station s(testenv::ManualOptions());
        s.HoofdForm->show();
        QTest::qWait(100);
        ASSERT_TRUE(
            s.HoofdForm->grab().save(dir.filePath(QString("main-size-%1.png").arg(percent))));
        s.InstelForm->show();
        s.InstelForm->findChild<QTabWidget*>()->setCurrentIndex(0);
        QTest::qWait(100);
        ASSERT_TRUE(
            s.InstelForm->grab().save(dir.filePath(QString("settings-size-%1.png").arg(percent))));
        s.InfoForm->show();
        QTest::qWait(100);
        const QString about =
            percent > 100 ? QString("about-size-%1.png").arg(percent) : QString("about.png");
        ASSERT_TRUE(s.InfoForm->grab().save(dir.filePath(about)));
    }
}

}  // namespace
