// Grabs the process picture in its three looks for the documentation. Not part of the
// normal run: start it with --gtest_also_run_disabled_tests; the PNGs go to the folder
// named by TORAVEL_SCREENSHOT_DIR (default: the current folder).
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QTest>

#include "config/DataDir.h"
#include "config/Fonts.h"
#include "monitor/Hoofd.h"
#include "monitor/ProcessPicture.h"
#include "plc/PlcSession.h"
#include "skid/SkidMap.h"
#include "tests/support/SessionDriver.h"

namespace {

QString Target(const char* name) {
    const QString dir = qEnvironmentVariable("TORAVEL_SCREENSHOT_DIR", ".");
    return QDir(dir).filePath(name);
}

void DriveOnline(ProcessPicture& pic) {
    // A running skid: warm reaction tank, tanks partly full, pumps and valves mixed.
    int32_t r100[22] = {283, 184, 191, 45,  235, 198, -250, 310, 42, 655, 734,
                        412, 120, 95,  600, 450, 800, 750,  0,   0,  0,   0};
    pic.updateValues(r100);
    pic.updateEquipment("1101100000000010110000");
    pic.updateControlSwitches("11100");
    pic.updateLevelSwitches("11111101", false);
    pic.updateHighHigh("11111111");
    pic.updateStatus("0010010000000001000000");
}

}  // namespace

TEST(PictureScreenshots, DISABLED_Grab) {
    ProcessPicture pic;
    ASSERT_TRUE(pic.loadClip(config::ClipPath(config::DefaultCommonDir())));
    ASSERT_TRUE(pic.grab().save(Target("picture-design.png")));
    pic.showOfflineLook();
    ASSERT_TRUE(pic.grab().save(Target("picture-offline.png")));
    DriveOnline(pic);
    ASSERT_TRUE(pic.grab().save(Target("picture-online.png")));
}

// The whole main window against the built-in skid: on-line, then in simulation mode with the
// simulation registers set as an operator would from the simulation window.
TEST(PictureScreenshots, DISABLED_GrabMainWindow) {
    const QFont before = QApplication::font();
    QApplication::setFont(config::PixelFont("MS Sans Serif", 11));  // as the station sets it
    auto session = testenv::ManualSession();
    THoofdForm form(*session);
    form.show();
    auto settle = [] {
        for (int i = 0; i < 10; ++i) QApplication::processEvents();
    };
    form.Online1Click();
    testenv::Settle(*session);
    testenv::Tick(*session);
    settle();
    ASSERT_TRUE(form.grab().save(Target("main-online.png")));
    form.SimulatieUitClick();
    session->writeRegisters(skid::blocks::SimLevels, {35, 80, 15, 60});
    session->writeRegisters(skid::blocks::SimValues, {412, 183, 205, 21, 240, 95});
    testenv::Settle(*session);
    QTest::qWait(600);  // let the skid's program scan the new inputs
    testenv::Tick(*session);
    settle();
    ASSERT_TRUE(form.grab().save(Target("main-simulation.png")));
    form.Offline1Click();
    QApplication::setFont(before);
}
