// The record as the station feeds it: from the PLC session, which reports every tick whole,
// every change of the link and every request with its real result, while the operator uses
// the main, settings and simulation windows against the scripted PLC.
#include <gtest/gtest.h>

#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "monitor/Hoofd.h"
#include "plc/PlcSession.h"
#include "records/DataFolder.h"
#include "records/Recorder.h"
#include "records/SessionFeed.h"
#include "settings/Instellingen.h"
#include "settings/SpinBox.h"
#include "simulation/ClickPanel.h"
#include "simulation/Sim.h"
#include "tests/records/RecordFixture.h"
#include "tests/support/FakePlc.h"
#include "tests/support/SessionDriver.h"
#include "tests/support/TestEnvironment.h"

namespace {

class SessionFeed : public ::testing::Test {
  protected:
    void SetUp() override {
        testenv::ClearConfig();
        plc.registers[10] = 6;
        session = testenv::ManualSession();
        form = std::make_unique<THoofdForm>(*session);
        records::RecorderOptions options;
        options.folder = dir.path();
        options.eventText = [](int index) {
            return index == 1 ? QString("Emergency stop") : QString("No Emergency stop");
        };
        recorder = std::make_unique<records::Recorder>(options);
        // As the station wires them.
        records::FeedFromSession(*recorder, *session);
        QObject::connect(form.get(), &THoofdForm::stationClosing, recorder.get(),
                         &records::Recorder::stationClosed);
    }
    void TearDown() override {
        form.reset();
        session.reset();
    }
    void tick() { testenv::Tick(*session); }
    template <typename F>
    void act(F command) {
        command();
        testenv::Settle(*session);
    }
    std::vector<QString> events() const {
        recorder->sync();
        return recordtest::EventsIn(records::RecordPath(dir.path(), 6));
    }

    QTemporaryDir dir;
    fake::FakePlc plc;
    std::unique_ptr<records::Recorder> recorder;
    std::unique_ptr<plc::PlcSession> session;
    std::unique_ptr<THoofdForm> form;
};

TEST_F(SessionFeed, ThePollAndTheMainWindowsCommandsAreRecorded) {
    act([&] { form->Online1Click(); });
    plc.flags[112] = '1';
    tick();
    plc.flags[112] = '0';
    tick();
    plc.flags[112] = '1';
    plc.fail("RdIOF", 100, LINK_ERR_TIMEOUT);  // not seen: no event
    tick();
    plc.heal("RdIOF", 100);
    plc.flags[112] = '0';
    tick();
    act([&] { form->SimulatieUitClick(); });
    act([&] { form->P105MouseDown(); });
    act([&] { form->P105MouseUp(); });
    // The values block fails and the read closes the channel: the session says why.
    plc.failureClosesLink = true;
    plc.fail("RdRTC", 100, LINK_ERR_TIMEOUT);
    tick();
    tick();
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

TEST_F(SessionFeed, TheSettingsWindowsWritesAndCommandsAreRecorded) {
    act([&] { form->Online1Click(); });
    for (int i = 0; i < 22; ++i) plc.registers[200 + i] = 20;
    plc.registers[214] = 130;
    TInstelForm settings(*session);
    act([&] { settings.LezenInst(); });
    settings.E(205)->setValue(26);
    act([&] { settings.BtnWriteClick(); });
    act([&] { settings.BtnRunClick(); });
    act([&] { form->Offline1Click(); });
    const std::vector<QString> got = events();
    ASSERT_EQ(got.size(), 4u) << ::testing::PrintToString(got);
    EXPECT_EQ(got[1], "settings|Settings written (1 changed)|R205: 20 -> 26; result: OK");
    EXPECT_EQ(got[2], "command|Run|OK");
    EXPECT_EQ(got[3], "connection|Off-line: disconnected by the operator|OK");
}

TEST_F(SessionFeed, TheSimulationWindowsResetAlarmAndClosingTheStationAreRecorded) {
    act([&] { form->Online1Click(); });
    TSimForm sim(*session);
    tick();  // the window toggles only what it has read
    ClickPanel* reset = sim.panelFor(615);
    ASSERT_NE(reset, nullptr);
    act([&] { QTest::mouseClick(reset, Qt::LeftButton); });  // F615 set: alarms reset
    EXPECT_EQ(plc.flags[615], '1');
    act([&] { QTest::mouseClick(reset, Qt::LeftButton); });  // and let go: not a reset
    EXPECT_EQ(plc.flags[615], '0');
    act([&] { QTest::mouseClick(sim.panelFor(614), Qt::LeftButton); });  // not a reset
    form->FormClose();
    const std::vector<QString> got = events();
    ASSERT_EQ(got.size(), 3u) << ::testing::PrintToString(got);
    EXPECT_EQ(got[1], "alarm reset|Alarm reset|F615 set by the simulation window's RESET ALARM");
    EXPECT_EQ(got[2], "connection|Station closed|the PLC link closed with the station");
}

}  // namespace
