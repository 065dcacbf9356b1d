// Grabs the process picture in its three looks for the documentation. Not part of the
// normal run: start it with --gtest_also_run_disabled_tests; the PNGs go to the folder
// named by TORAVEL_SCREENSHOT_DIR (default: the current folder).
#include <gtest/gtest.h>

#include <QDir>

#include "config/DataDir.h"
#include "monitor/ProcessPicture.h"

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
