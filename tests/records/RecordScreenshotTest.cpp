// Records a day of the built-in skid, second by second, and grabs the journal and trends
// windows over it for the documentation. Not part of the normal run: start it with
// --gtest_also_run_disabled_tests; the PNGs go to the folder named by
// TORAVEL_SCREENSHOT_DIR (default: the current folder).
#include <gtest/gtest.h>

#include <QDateTime>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include "records/JournalModel.h"
#include "records/JournalWindow.h"
#include "records/Recorder.h"
#include "records/TrendsWindow.h"
#include "skid/SkidMap.h"
#include "softplc/DefaultProgram.h"
#include "softplc/SoftPlc.h"

namespace {

// Joins the file name onto TORAVEL_SCREENSHOT_DIR, or onto the current folder when the variable is
// unset.
QString Target(const char* name) {
    return QDir(qEnvironmentVariable("TORAVEL_SCREENSHOT_DIR", ".")).filePath(name);
}

TEST(RecordScreenshots, DISABLED_ADayOfTheBuiltInSkid) {
    QTemporaryDir dir;
    // Built in local time, so the windows show the recorded span starting at 06:00.
    const int64_t start =
        QDateTime(QDate(2026, 12, 11), QTime(6, 0), Qt::LocalTime).toMSecsSinceEpoch();
    int64_t now = start;
    records::RecorderOptions options;
    options.folder = dir.path();
    // Both the recorder and the soft PLC read now by reference, and the loop sets it every second.
    options.clock = [&now] { return now; };
    options.eventText = [](int index) {
        const char* texts[] = {"Unknown", "Emergency stop", "Collect failure",
                               "Liquid leak in skid", "Power fail"};
        if (index < 5) return QString(texts[index]);
        if (index == 17) return QString("No Emergency stop");
        // Any index above 4 other than 17 gets an empty text, so the picture's caption is used.
        return QString();  // the picture's caption
    };
    records::Recorder recorder(options);
    softplc::SoftPlc plc(softplc::MakeDefaultProgram());
    // The PLC's wall clock runs in seconds, so the millisecond time is divided by 1000.
    plc.setWallClock([&now] { return now / 1000; });

    recorder.plcIs("Built-in skid of station process 4711");
    recorder.onlineCommand(LINK_OK);
    recorder.skidNumber(skid::kSkidNumber);
    int32_t settings[22];
    // The 22 setting registers from R200 are read once and handed to the recorder as the first
    // settings read. They are handed over again at the reconnect and written back at the setpoint
    // change.
    plc.readRegisters(200, 22, settings);
    recorder.settingsRead(LINK_OK, settings);
    bool online = true;
    // There are 86,400 iterations, one per simulated second. The recorder's clock is start plus
    // the second, and the PLC is advanced to the same elapsed milliseconds.
    for (int second = 0; second < 24 * 3600; ++second) {
        now = start + second * 1000LL;
        plc.advanceTo(second * 1000LL);
        // Hours and minutes after the start of the recorded day (06:00).
        const int hour = second / 3600, minute = second / 60 % 60;
        const bool atMinute = second % 60 == 0;
        if (atMinute && hour == 10 && minute == 30) plc.writeFlags(617, 1, "1");
        if (atMinute && hour == 10 && minute == 34) {
            plc.writeFlags(617, 1, "0");
            plc.writeFlags(615, 1, "1");  // the operator presses the alarm light
            recorder.alarmReset("F615 pulsed by the alarm light", LINK_OK);
        }
        // F615 is released two seconds into that minute, so it is held for two ticks.
        if (second % 60 == 2 && hour == 10 && minute == 34) plc.writeFlags(615, 1, "0");
        if (atMinute && hour == 13 && minute == 5) {
            // From 13:05 to 13:25 after the start, no ticks reach the recorder, leaving twenty
            // minutes without samples.
            online = false;  // the cable pulled: the link times out
            recorder.linkLost(LINK_ERR_TIMEOUT);
            recorder.offlineTick();
        }
        if (atMinute && hour == 13 && minute == 25) {
            online = true;
            recorder.onlineCommand(LINK_OK);
            recorder.skidNumber(skid::kSkidNumber);
            recorder.settingsRead(LINK_OK, settings);  // the connection's first tick
        }
        if (atMinute && hour == 15 && minute == 0) {
            // The array starts at register 200, so the setpoint's address minus 200 is its
            // position. It is raised by 20 raw units.
            settings[skid::kSetTempSetpoint - 200] += 20;
            plc.writeRegisters(200, 22, settings);
            recorder.settingsWrite(settings, LINK_OK);
        }
        if (atMinute && hour == 16 && minute == 40)
            recorder.plcCommand("Stop", LINK_OK), plc.stop();
        if (atMinute && hour == 16 && minute == 45) recorder.plcCommand("Run", LINK_OK), plc.run();
        // While off-line the PLC still advances, but no tick is recorded.
        if (!online) continue;
        plc::Tick t;
        t.state = plc::LinkState::Open;
        t.picture = true;
        // The blocks are pre-sized to 22 registers and 22 flags so readRegisters and readFlags can
        // write straight into their buffers.
        t.pictureBlocks = {{skid::blocks::Values, LINK_OK, std::vector<int32_t>(22), {}},
                           {skid::blocks::Status, LINK_OK, {}, std::string(22, '0')}};
        plc.readRegisters(100, 22, t.pictureBlocks[0].registers.data());
        plc.readFlags(100, 22, t.pictureBlocks[1].flags.data());
        recorder.tick(t);
        // Waits once an hour for the recorder to catch up with the queued ticks, as well as at the
        // end.
        if (second % 3600 == 0) recorder.sync();
    }
    recorder.sync();

    records::JournalWindow journal(&recorder);
    journal.resize(860, 520);
    journal.show();
    journal.model()->sync();  // read on the window's reading thread
    // The short wait lets the event loop lay out and paint the window before it is grabbed.
    QTest::qWait(50);
    // Stops the test before saving an image of a journal with too few rows.
    ASSERT_GT(journal.model()->matching(), 5);
    journal.grab().save(Target("records-journal.png"));

    records::TrendsWindow trends(&recorder);
    trends.resize(980, 600);
    trends.show();
    trends.setRangeChoice(5);
    // Channel indices count from R100, so this picks R100, R106, R107 and R110.
    trends.setChannels({0, 6, 7, 10});
    trends.showRange(start, start + 24 * 3600 * 1000LL);
    trends.sync();
    QTest::qWait(50);
    trends.grab().save(Target("records-trends.png"));
}

}  // namespace
