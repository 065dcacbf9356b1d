// The station's own windows feed the record through their hook lines: the main window's
// poll, connection commands, simulation switch and alarm light, and the settings window's
// settings and PLC commands, against the scripted PLC.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "monitor/Hoofd.h"
#include "plc/Connect.h"
#include "records/DataFolder.h"
#include "records/Hooks.h"
#include "records/Recorder.h"
#include "settings/Instellingen.h"
#include "settings/SpinBox.h"
#include "simulation/ClickPanel.h"
#include "simulation/Sim.h"
#include "tests/records/RecordFixture.h"
#include "tests/support/FakePlc.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Fixture for the hook tests: the scripted PLC holds 6 in register 10, and events() reads the
// record of skid 6, so each test expects its events in that file.
class StationHooks : public ::testing::Test {
  protected:
    void SetUp() override {
        testenv::ClearConfig();
        ResetConnectModule();
        plc.registers[10] = 6;
        form = std::make_unique<THoofdForm>();
        // Stopped so that a poll happens only when a test calls Timer1Timer; ticks from the event
        // loop would add samples and events and upset the exact counts.
        form->Timer1->stop();
        records::RecorderOptions options;
        options.folder = dir.path();
        options.eventText = [](int index) {
            return index == 1 ? QString("Emergency stop") : QString("No Emergency stop");
        };
        recorder = std::make_unique<records::Recorder>(options);
        // Sends every station window's hook line to this recorder; TearDown detaches it again.
        records::Install(recorder.get());
    }
    void TearDown() override {
        // Detached before the form goes, so nothing the form does while it is destroyed reaches
        // the recorder.
        records::Install(nullptr);
        form.reset();
    }
    // Calls sync first so that queued writes are in the file before it is read.
    std::vector<QString> events() const {
        recorder->sync();
        return recordtest::EventsIn(records::RecordPath(dir.path(), 6));
    }

    // Members are destroyed in reverse order, so the recorder goes before the form, the PLC and
    // the folder that holds its records.
    QTemporaryDir dir;
    fake::FakePlc plc;
    std::unique_ptr<THoofdForm> form;
    std::unique_ptr<records::Recorder> recorder;
};

TEST_F(StationHooks, ThePollAndTheMainWindowsCommandsAreRecorded) {
    form->Online1Click();
    plc.flags[112] = '1';
    form->Timer1Timer();
    plc.flags[112] = '0';
    form->Timer1Timer();
    plc.flags[112] = '1';
    // The failed flag read leaves the alarm state as it was, so the next good read with F112 at 0
    // still counts as one clear.
    plc.fail("RdIOF", 100, LINK_ERR_TIMEOUT);  // not seen: no event
    form->Timer1Timer();
    plc.heal("RdIOF", 100);
    plc.flags[112] = '0';
    form->Timer1Timer();
    form->SimulatieUitClick();
    // The press and release of the alarm light give a single reset event for the F615 pulse.
    form->P105MouseDown();
    form->P105MouseUp();
    // The values block fails, so this tick leaves the gap row that ends the five samples counted
    // below.
    plc.fail("RdRTC", 100, LINK_ERR_TIMEOUT);
    form->Timer1Timer();
    // After the drop, two more ticks still give only one Connection lost event.
    plc.dropLink();
    form->Timer1Timer();
    form->Timer1Timer();
    const std::vector<QString> got = events();
    ASSERT_EQ(got.size(), 6u) << ::testing::PrintToString(got);
    EXPECT_EQ(got[0], "connection|On-line: connection made|OK");
    EXPECT_EQ(got[1], "alarm|Emergency stop|F112 raised");
    EXPECT_EQ(got[2], "alarm cleared|No Emergency stop|F112 cleared");
    EXPECT_EQ(got[3], "simulation|Simulation on|OK");
    EXPECT_EQ(got[4], "alarm reset|Alarm reset|F615 pulsed by the alarm light");
    EXPECT_TRUE(got[5].startsWith("connection|Connection lost|") && got[5].endsWith("(0x0302)"))
        << got[5];
    const auto samples = recordtest::SamplesIn(records::RecordPath(dir.path(), 6), "samples");
    EXPECT_EQ(samples.size(), 5u);  // four ticks that read the values, then one gap
    EXPECT_EQ(samples.back().second, -1);
}

TEST_F(StationHooks, TheSettingsWindowsWritesAndCommandsAreRecorded) {
    form->Online1Click();
    for (int i = 0; i < 22; ++i) plc.registers[200 + i] = 20;
    plc.registers[214] = 130;
    TInstelForm settings;
    // Reads the old values first; without this read, the write would log "?" as each old value.
    settings.LezenInst();
    // Only R205 differs from the 20 that was read, so the write reports one change.
    settings.E(205)->setValue(26);
    settings.BtnWriteClick();
    settings.BtnRunClick();
    form->Offline1Click();
    const std::vector<QString> got = events();
    ASSERT_EQ(got.size(), 4u) << ::testing::PrintToString(got);
    EXPECT_EQ(got[1], "settings|Settings written (1 changed)|R205: 20 -> 26; result: OK");
    EXPECT_EQ(got[2], "command|Run|OK");
    EXPECT_EQ(got[3], "connection|Off-line: disconnected by the operator|OK");
}

TEST_F(StationHooks, TheSimulationWindowsResetAlarmAndClosingTheStationAreRecorded) {
    form->Online1Click();
    TSimForm sim;
    ClickPanel* reset = sim.panelFor(615);
    ASSERT_NE(reset, nullptr);
    QTest::mouseClick(reset, Qt::LeftButton);  // F615 set: the alarms are reset
    EXPECT_EQ(plc.flags[615], '1');
    QTest::mouseClick(reset, Qt::LeftButton);  // and let go: not a reset
    EXPECT_EQ(plc.flags[615], '0');
    // Neither letting F615 go nor clicking F614 counts as a reset, so only the first click is
    // recorded.
    QTest::mouseClick(sim.panelFor(614), Qt::LeftButton);  // another switch: not a reset
    form->FormClose();
    const std::vector<QString> got = events();
    ASSERT_EQ(got.size(), 3u) << ::testing::PrintToString(got);
    EXPECT_EQ(got[1], "alarm reset|Alarm reset|F615 set by the simulation window's RESET ALARM");
    EXPECT_EQ(got[2], "connection|Station closed|the PLC link closed with the station");
}

}  // namespace
