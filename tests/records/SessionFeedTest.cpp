// The record as the station feeds it: from the PLC session, which reports every tick whole,
// every change of the link and every request with its real result, while the operator uses
// the main, settings and simulation windows against the scripted PLC.
#include <gtest/gtest.h>

#include <QDir>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include "monitor/Hoofd.h"
#include "plc/PlcSession.h"
#include "records/DataFolder.h"
#include "records/Queries.h"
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

// The sample interval follows R214 from the first tick of a connection, before anyone
// opens the settings page.
TEST_F(SessionFeed, TheSampleIntervalFollowsR214FromTheFirstTick) {
    plc.registers[214] = 2;  // 00:02
    act([&] { form->Online1Click(); });
    tick();
    recorder->sync();
    EXPECT_EQ(recorder->sampleMinutes(), 2);
}

// After a clear of the registers the PLC's settings are not what the station read before:
// a write then does not claim old values it does not know. The next connection's first
// tick makes them known again.
TEST_F(SessionFeed, ASettingsWriteAfterAClearClaimsNoOldValues) {
    for (int i = 0; i < 22; ++i) plc.registers[200 + i] = 20;
    plc.registers[204] = 350;
    plc.registers[214] = 15;
    act([&] { form->Online1Click(); });
    tick();  // reads R200..R221
    act([&] { session->clear(LINK_MEDIA_REGISTER); });
    for (int i = 0; i < 22; ++i) plc.registers[200 + i] = 0;  // what a clear leaves
    std::vector<int32_t> page(22, 20);
    page[4] = 360;
    page[14] = 1;
    act([&] { session->writeRegisters(skid::blocks::Settings, page); });
    act([&] { form->Offline1Click(); });
    act([&] { form->Online1Click(); });
    tick();  // the new connection reads them: known again
    page[4] = 370;
    act([&] { session->writeRegisters(skid::blocks::Settings, page); });
    const std::vector<QString> got = events();
    ASSERT_EQ(got.size(), 6u) << ::testing::PrintToString(got);
    EXPECT_TRUE(got[1].startsWith("command|Clear"));
    EXPECT_TRUE(
        got[2].startsWith("settings|Settings written (old values not known)|R200: ? -> 20;"))
        << got[2];
    EXPECT_TRUE(got[2].contains("R204: ? -> 360") && got[2].contains("R214: ? -> 1;")) << got[2];
    EXPECT_EQ(got[5], "settings|Settings written (1 changed)|R204: 360 -> 370; result: OK");
}

// Off-line while the station retries by itself is recorded, whether a skid was ever known
// (its record) or not (the station's own record).
TEST_F(SessionFeed, OfflineWhileRetryingIsRecorded) {
    LinkSetup setup = session->setup();
    setup.AutoReconnect = LINK_RECONNECT_ON;
    session->setSetup(setup);
    plc.connectResult = LINK_ERR_CONNECT;
    act([&] { form->Online1Click(); });  // fails: the station retries
    ASSERT_EQ(session->status().state, plc::LinkState::Reconnecting);
    act([&] { form->Offline1Click(); });
    recorder->sync();
    const std::vector<QString> before =
        recordtest::EventsIn(QDir(dir.path()).filePath("Toravel-station.db"));
    ASSERT_EQ(before.size(), 2u) << ::testing::PrintToString(before);
    EXPECT_TRUE(before[0].startsWith("connection|On-line: connection failed|")) << before[0];
    EXPECT_EQ(before[1], "connection|Off-line: disconnected by the operator|OK");

    plc.connectResult = LINK_OK;
    act([&] { form->Online1Click(); });
    tick();
    plc.connectResult = LINK_ERR_CONNECT;
    plc.failureClosesLink = true;
    plc.fail("RdRTC", 100, LINK_ERR_TIMEOUT);
    tick();  // lost: the station retries
    act([&] { form->Offline1Click(); });
    const std::vector<QString> got = events();
    ASSERT_EQ(got.size(), 3u) << ::testing::PrintToString(got);
    EXPECT_TRUE(got[1].startsWith("connection|Connection lost|")) << got[1];
    EXPECT_EQ(got[2], "connection|Off-line: disconnected by the operator|OK");
}

// Each request is recorded at the time the session carried it out, with its real result: a
// clock set names the time set; reading the clock records nothing.
TEST(SessionFeedRequests, RecordedAtTheTimeTheyWereCarriedOut) {
    QTemporaryDir dir;
    records::RecorderOptions options;
    options.folder = dir.path();
    options.clock = [] { return int64_t{1'800'000'100'000}; };  // when the window heard of it
    records::Recorder recorder(options);
    plc::Request open;
    open.kind = plc::RequestKind::Open;
    plc::Outcome opened;
    opened.utcMs = 1'800'000'000'000;
    opened.status.skidNumber = 6;
    opened.status.portName = "TCP 10.0.0.7:502";
    records::RecordRequest(recorder, open, opened);
    plc::Request read;
    read.kind = plc::RequestKind::ReadClock;
    plc::Outcome readOutcome;
    readOutcome.utcMs = 1'800'000'001'000;
    records::RecordRequest(recorder, read, readOutcome);
    plc::Request set;
    set.kind = plc::RequestKind::WriteClock;
    set.clock = LinkClock{2027, 1, 15, 10, 0, 0};
    plc::Outcome done;
    done.utcMs = 1'800'000'002'000;
    done.result = LINK_ERR_TIMEOUT;
    records::RecordRequest(recorder, set, done);
    recorder.sync();
    std::vector<std::pair<int64_t, QString>> got;
    {
        QSqlDatabase db = records::OpenReader(records::RecordPath(dir.path(), 6), "times");
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec("SELECT t, text, details, plc FROM events ORDER BY t"));
        while (q.next())
            got.emplace_back(
                q.value(0).toLongLong(),
                q.value(1).toString() + "|" + q.value(2).toString() + "|" + q.value(3).toString());
    }
    QSqlDatabase::removeDatabase("times");
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[0],
              std::make_pair(int64_t{1'800'000'000'000},
                             QString("On-line: connection made|OK|Modbus TCP 10.0.0.7:502")));
    EXPECT_EQ(got[1].first, 1'800'000'002'000);
    EXPECT_TRUE(got[1].second.startsWith("Clock set to 2027-01-15 10:00:00|No response"))
        << got[1].second;
}

}  // namespace
