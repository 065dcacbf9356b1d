// The poll tick, the simulation switch and the alarm reset, driven tick by tick through the
// PLC session against the scripted PLC.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "monitor/Hoofd.h"
#include "monitor/PictureDecode.h"
#include "monitor/PictureWidgets.h"
#include "monitor/ProcessPicture.h"
#include "plc/PlcSession.h"
#include "tests/support/FakePlc.h"
#include "tests/support/SessionDriver.h"
#include "tests/support/TestEnvironment.h"

namespace {

using fake::Call;
using namespace picture;

Call Rd(const char* op, int address, int count) {
    return {op, address, count, ""};
}

const std::vector<Call> kTick = {
    Rd("RdRTC", 100, 22), Rd("RdIOF", 670, 22), Rd("RdIOF", 610, 5),
    Rd("RdIOF", 620, 8),  Rd("RdIOF", 630, 8),  Rd("RdIOF", 100, 22),
};

// The first tick of a connection reads the simulation mode and the settings first.
const std::vector<Call> kFirst = {Rd("RdIOF", 600, 1), Rd("RdRTC", 200, 22)};

std::vector<Call> With(std::vector<Call> first, const std::vector<Call>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

class PollCycleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testenv::ClearConfig();
        QLocale::setDefault(QLocale::c());
        session = testenv::ManualSession();
        form = std::make_unique<THoofdForm>(*session);
    }
    void TearDown() override {
        form.reset();
        session.reset();
    }

    void connect() {
        form->Online1Click();
        testenv::Settle(*session);
        plc.clearCalls();
    }
    void tick() { testenv::Tick(*session); }
    // Runs a window command and waits for what it asked of the session.
    template <typename F>
    void act(F command) {
        command();
        testenv::Settle(*session);
    }
    bool online() const { return session->isOnline(); }

    fake::FakePlc plc;
    std::unique_ptr<plc::PlcSession> session;
    std::unique_ptr<THoofdForm> form;
};

TEST_F(PollCycleTest, OfflineTicksReadNothing) {
    tick();
    tick();
    EXPECT_TRUE(plc.calls.empty());
    EXPECT_EQ(form->Panel1->valueLabel(0)->text(), kNoValueText);
}

TEST_F(PollCycleTest, FirstTickReadsTheSimulationModeAndTheSettingsThenTheSixBlocks) {
    connect();
    tick();
    EXPECT_EQ(plc.transfers(), With(kFirst, kTick));
    EXPECT_TRUE(form->SimulatieUit->isVisible());
    EXPECT_FALSE(form->SimulatieAan->isVisible());
    EXPECT_EQ(form->panel(3)->text(), "Simulatie is UIT");

    plc.clearCalls();
    tick();
    EXPECT_EQ(plc.transfers(), kTick);
}

TEST_F(PollCycleTest, SimulationModeAddsTheSimulatedLevels) {
    plc.flags[600] = '1';
    connect();
    tick();
    std::vector<Call> expected = kFirst;
    for (const Call& c : kTick) {
        expected.push_back(c);
        if (c.address == 620) expected.push_back(Rd("RdRTC", 620, 3));
    }
    EXPECT_EQ(plc.transfers(), expected);
    EXPECT_TRUE(form->simActive());
    EXPECT_TRUE(form->SimulatieAan->isVisible());
    EXPECT_FALSE(form->SimulatieUit->isVisible());
    EXPECT_EQ(form->panel(3)->text(), "Simulatie is AAN");
}

TEST_F(PollCycleTest, FailingBlocksDoNotStopTheTick) {
    connect();
    for (const Call& c : kTick) plc.fail(c.op, c.address, LINK_ERR_TIMEOUT);
    tick();
    EXPECT_EQ(plc.transfers(), With(kFirst, kTick));
    EXPECT_TRUE(online());  // the tick never closes the channel itself
}

TEST_F(PollCycleTest, FailedModeReadLeavesTheButtonsHidden) {
    connect();
    plc.fail("RdIOF", 600, LINK_ERR_TIMEOUT);
    tick();
    EXPECT_FALSE(form->SimulatieUit->isVisible());
    EXPECT_FALSE(form->SimulatieAan->isVisible());
    EXPECT_TRUE(form->panel(3)->text().isEmpty());
    plc.heal("RdIOF", 600);
    plc.clearCalls();
    tick();  // not the first online tick any more: no second try
    EXPECT_EQ(plc.transfers(), kTick);
}

TEST_F(PollCycleTest, DisconnectEndsTheOnlineSpellAndReconnectReadsTheModeAgain) {
    connect();
    tick();
    act([&] { form->Offline1Click(); });
    plc.clearCalls();
    tick();
    EXPECT_TRUE(plc.calls.empty());
    connect();
    tick();
    EXPECT_EQ(plc.transfers().front(), Rd("RdIOF", 600, 1));
}

TEST_F(PollCycleTest, LinkThatDropsShowsOfflineFromTheNextTick) {
    connect();
    tick();
    plc.dropLink();
    plc.clearCalls();
    tick();
    // The first read meets the closed channel; nothing after it is tried.
    EXPECT_TRUE(plc.transfers().empty());
    EXPECT_FALSE(online());
    plc.clearCalls();
    tick();
    EXPECT_TRUE(plc.calls.empty());
}

TEST_F(PollCycleTest, SimulationButtonsShowWhatThePlcHolds) {
    connect();
    tick();
    plc.clearCalls();
    act([&] { form->SimulatieUitClick(); });
    EXPECT_EQ(plc.transfers(), std::vector<Call>({{"WrOF", 600, 1, "1"}, Rd("RdIOF", 600, 1)}));
    EXPECT_TRUE(form->simActive());
    EXPECT_TRUE(form->SimulatieAan->isVisible());
    EXPECT_EQ(form->panel(3)->text(), "Simulatie is AAN");
    plc.clearCalls();
    tick();  // the next tick already takes the levels from R620..R622
    EXPECT_EQ(plc.callsOf("RdRTC").back(), Rd("RdRTC", 620, 3));

    act([&] { form->SimulatieAanClick(); });
    EXPECT_FALSE(form->simActive());
    EXPECT_EQ(form->panel(3)->text(), "Simulatie is UIT");

    plc.ignoreWrites = true;  // a PLC that ignores the switch
    act([&] { form->SimulatieUitClick(); });
    EXPECT_FALSE(form->simActive());
    EXPECT_TRUE(form->SimulatieUit->isVisible());
    EXPECT_FALSE(form->SimulatieAan->isVisible());
    EXPECT_EQ(form->panel(3)->text(), "Simulatie is UIT");
}

TEST_F(PollCycleTest, AlarmLightIsAMomentaryPushButton) {
    act([&] { form->P105MouseDown(); });  // offline: nothing is written
    act([&] { form->P105MouseUp(); });
    EXPECT_TRUE(plc.calls.empty());
    connect();
    act([&] { form->P105MouseDown(); });
    EXPECT_EQ(plc.flags[615], '1');
    act([&] { form->P105MouseUp(); });
    EXPECT_EQ(plc.transfers(), std::vector<Call>({{"WrOF", 615, 1, "1"}, {"WrOF", 615, 1, "0"}}));
}

// The picture's indicators and status label, found by their names as the picture shows them.
picture::PicturePanel* Indicator(const QWidget& picture, const char* name) {
    return picture.findChild<picture::PicturePanel*>(name);
}
QLabel* StatusLabel(const QWidget& picture) {
    return picture.findChild<QLabel*>("Label2Status");
}

// Which blocks of the picture look live: one element of each block, in tick order
// (values, equipment, control switches, level switches, simulated levels, high-high,
// status). '-' is the off-line look.
std::string LiveBlocks(const ProcessPicture& p) {
    std::string out;
    out += p.valueLabel(0)->text() != kNoValueText ? 'V' : '-';
    out += p.equipment(kHeater)->color() != kGray ? 'E' : '-';
    out += p.animation(kProces)->frame() != kSwitchOffline ? 'C' : '-';
    out += p.levelSwitch(kWtankHL)->color() != kGray ? 'L' : '-';
    out += p.bar(kBarW)->value() != 0 ? 'S' : '-';
    out += p.levelSwitch(kRtankHHL)->color() != kGray ? 'H' : '-';
    out += Indicator(p, "P105")->color() != kSilver ? 'A' : '-';
    return out;
}

// A PLC in simulation mode whose every block reads as something other than the off-line
// look.
void FillLivePlc(fake::FakePlc& plc) {
    plc.flags[600] = '1';
    plc.registers[100] = 235;
    plc.registers[620] = 40;
    plc.registers[621] = 60;
    plc.registers[622] = 70;
    fake::SetFlags(plc, 620, "11011111");  // water tank high level tripped (F622 "0")
}

TEST_F(PollCycleTest, EachBlockThatArrivesReachesThePicture) {
    FillLivePlc(plc);
    connect();
    tick();
    EXPECT_EQ(LiveBlocks(*form->Panel1), "VECLSHA");
    EXPECT_EQ(form->Panel1->valueLabel(0)->text(), "23.5");
    // In simulation mode the three level bars take R620..R622 as they are.
    EXPECT_EQ(form->Panel1->bar(kBarW)->value(), 40);
    EXPECT_EQ(form->Panel1->bar(kBarH2)->value(), 60);
    EXPECT_EQ(form->Panel1->bar(kBarF2)->value(), 70);
    EXPECT_EQ(form->Panel1->levelSwitch(kWtankHL)->color(), kRed);
}

TEST_F(PollCycleTest, InSimulationModeTheLevelSwitchesNeverMoveTheBars) {
    FillLivePlc(plc);
    connect();
    tick();
    // Every position the bar takes during a tick: only R620, never the switches' 95.
    QSignalSpy moves(form->Panel1->bar(kBarW), &QProgressBar::valueChanged);
    plc.registers[620] = 30;
    tick();
    ASSERT_EQ(moves.count(), 1);
    EXPECT_EQ(moves.front().front().toInt(), 30);
}

TEST_F(PollCycleTest, AFailedBlockShowsItsOfflineLookUntilItIsReadAgain) {
    const std::pair<Call, std::string> cases[] = {
        {Rd("RdRTC", 100, 22), "-ECLSHA"}, {Rd("RdIOF", 670, 22), "V-CLSHA"},
        {Rd("RdIOF", 610, 5), "VE-LSHA"},  {Rd("RdIOF", 620, 8), "VEC-SHA"},
        {Rd("RdRTC", 620, 3), "VECL-HA"},  {Rd("RdIOF", 630, 8), "VECLS-A"},
        {Rd("RdIOF", 100, 22), "VECLSH-"},
    };
    FillLivePlc(plc);
    connect();
    const QString connected = form->panel(0)->text();
    for (const auto& [read, look] : cases) {
        tick();
        ASSERT_EQ(LiveBlocks(*form->Panel1), "VECLSHA");
        plc.fail(read.op, read.address, LINK_ERR_MB_ILLEGAL_ADDRESS);
        tick();
        EXPECT_EQ(LiveBlocks(*form->Panel1), look) << read.address;
        const QChar media = read.op == "RdRTC" ? 'R' : 'F';
        EXPECT_EQ(form->panel(0)->text(),
                  QString("Read %1%2..%1%3 failed: PLC exception: illegal data address")
                      .arg(media)
                      .arg(read.address)
                      .arg(read.address + read.count - 1));
        // Wider than the panel: read whole in its tool tip.
        EXPECT_EQ(form->panel(0)->toolTip(), form->panel(0)->text());
        plc.heal(read.op, read.address);
        tick();
        EXPECT_EQ(LiveBlocks(*form->Panel1), "VECLSHA") << read.address;
        EXPECT_EQ(form->panel(0)->text(), connected);
    }
}

TEST_F(PollCycleTest, AFailedStatusBlockClearsAnAlarmThatWasShown) {
    connect();
    fake::SetFlags(plc, 100, "0100011");  // running, alarm, liquid leak
    tick();
    EXPECT_EQ(Indicator(*form->Panel1, "P105")->color(), kRed);
    EXPECT_EQ(StatusLabel(*form->Panel1)->text(), "Proces is running");
    plc.fail("RdIOF", 100, LINK_ERR_PLC_BUSY);
    tick();
    EXPECT_EQ(Indicator(*form->Panel1, "P105")->color(), kSilver);
    EXPECT_EQ(Indicator(*form->Panel1, "P106")->color(), kSilver);
    EXPECT_TRUE(StatusLabel(*form->Panel1)->text().isEmpty());
}

TEST_F(PollCycleTest, EveryOfflineTickWritesTheOfflineLook) {
    FillLivePlc(plc);
    connect();
    tick();
    ASSERT_EQ(LiveBlocks(*form->Panel1), "VECLSHA");
    plc.dropLink();
    tick();
    EXPECT_EQ(LiveBlocks(*form->Panel1), "-------");
    EXPECT_EQ(form->Panel1->animation(kPompW)->frame(), kPumpOffline);
    EXPECT_EQ(form->Panel1->animation(kRinse)->frame(), kValveOffline);
    form->Panel1->updateValues(std::array<int32_t, 22>{500}.data());
    tick();  // not only the first offline tick
    EXPECT_EQ(form->Panel1->valueLabel(0)->text(), kNoValueText);
}

TEST_F(PollCycleTest, ALinkThatClosesItselfIsShownAsLost) {
    plc.flags[600] = '1';
    plc.registers[10] = 6;
    connect();
    tick();
    ASSERT_TRUE(form->simActive());
    ASSERT_EQ(form->windowTitle(), "Connection with Skid:6");
    plc.failureClosesLink = true;
    plc.fail("RdRTC", 100, LINK_ERR_TIMEOUT);
    tick();  // the read that times out closes the channel
    EXPECT_EQ(LiveBlocks(*form->Panel1), "-------");
    EXPECT_EQ(form->windowTitle(), "Skid Morvandel");
    EXPECT_EQ(form->panel(0)->text(),
              "Connection lost: No response from PLC (timeout), channel closed");
    EXPECT_FALSE(form->simActive());
    EXPECT_FALSE(form->SimulatieUit->isVisible());
    EXPECT_FALSE(form->SimulatieAan->isVisible());
    EXPECT_TRUE(form->panel(3)->text().isEmpty());
    EXPECT_TRUE(form->SBCon->isVisible());
    EXPECT_TRUE(form->Online1->isEnabled());
    EXPECT_FALSE(form->Offline1->isEnabled());  // the built-in skid does not retry
    EXPECT_FALSE(form->SBSim->isEnabled());
    plc.clearCalls();
    tick();  // later ticks keep the off-line look and read nothing
    EXPECT_TRUE(plc.calls.empty());
    EXPECT_EQ(form->panel(0)->text(),
              "Connection lost: No response from PLC (timeout), channel closed");

    // Off-line after the drop says so; On-line gets the PLC back.
    act([&] { form->Offline1Click(); });
    EXPECT_EQ(form->panel(0)->text(), "Disconnected");
    plc.heal("RdRTC", 100);
    act([&] { form->Online1Click(); });
    EXPECT_TRUE(online());
    EXPECT_EQ(form->windowTitle(), "Connection with Skid:6");
}

TEST_F(PollCycleTest, SimulationModeIsForgottenOnConnectDisconnectAndAFailedModeRead) {
    plc.flags[600] = '1';
    connect();
    tick();
    ASSERT_TRUE(form->simActive());
    act([&] { form->Offline1Click(); });
    EXPECT_FALSE(form->simActive());

    plc.flags[600] = '0';
    connect();  // a new connection: nothing known until the first tick reads F600
    EXPECT_FALSE(form->simActive());
    plc.flags[600] = '1';
    tick();
    ASSERT_TRUE(form->simActive());

    plc.fail("RdIOF", 600, LINK_ERR_MB_DEVICE_FAILURE);
    act([&] { form->SimulatieUitClick(); });
    EXPECT_FALSE(form->simActive());
    EXPECT_TRUE(form->panel(3)->text().isEmpty());
    plc.clearCalls();
    tick();  // levels from the switches, not from R620..R622
    EXPECT_TRUE(plc.callsOf("RdRTC").size() == 1u);
}

TEST_F(PollCycleTest, AStoppedPlcIsShownAsStoppedUntilItRunsAgain) {
    connect();
    const QString connected = form->panel(0)->text();
    fake::SetFlags(plc, 100, "01");  // F101: the process runs
    tick();
    EXPECT_EQ(StatusLabel(*form->Panel1)->text(), "Proces is running");
    plc.running = false;
    tick();
    EXPECT_EQ(form->panel(0)->text(), "PLC stopped");
    EXPECT_EQ(StatusLabel(*form->Panel1)->text(), "PLC stopped");
    EXPECT_TRUE(form->plcStopped());
    plc.running = true;
    fake::SetFlags(plc, 100, "00");  // no state flag set: nothing left to claim
    tick();
    EXPECT_FALSE(form->plcStopped());
    EXPECT_EQ(form->panel(0)->text(), connected);
    EXPECT_TRUE(StatusLabel(*form->Panel1)->text().isEmpty());
}

TEST_F(PollCycleTest, APlcThatCannotTellItsRunStateIsNotCalledStopped) {
    connect();
    plc.running = false;
    plc.fail("RunState", 0, LINK_ERR_NOT_SUPPORTED);
    tick();
    EXPECT_FALSE(form->plcStopped());
    EXPECT_NE(form->panel(0)->text(), "PLC stopped");
}

TEST_F(PollCycleTest, TheStationReconnectsByItselfAndOffLineStopsIt) {
    plc.registers[10] = 6;
    plc.flags[600] = '1';
    LinkSetup setup{};
    setup.AutoReconnect = LINK_RECONNECT_ON;  // as the connection dialog stores it
    session->setSetup(setup);
    connect();
    tick();
    // The session's own attempts meet a PLC that cannot be reached, until it can again.
    plc.connectResult = LINK_ERR_CONNECT;
    plc.dropLink();
    tick();
    EXPECT_EQ(form->panel(0)->text(), "Connection lost: Connection to PLC lost, channel closed");
    EXPECT_EQ(session->status().state, plc::LinkState::Reconnecting);
    EXPECT_TRUE(form->Offline1->isEnabled());  // the way to stop retrying
    EXPECT_TRUE(form->Online1->isEnabled());

    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form->panel(0)->text().startsWith("Reconnect attempt 1 failed"); }, 3000));
    EXPECT_EQ(form->panel(0)->text(), "Reconnect attempt 1 failed: PLC not reachable");
    EXPECT_EQ(form->panel(0)->toolTip(), form->panel(0)->text());
    EXPECT_FALSE(online());
    plc.connectResult = LINK_OK;
    ASSERT_TRUE(QTest::qWaitFor([&] { return online(); }, 3000));
    EXPECT_GE(session->status().attempt, 2);
    EXPECT_EQ(form->windowTitle(), "Connection with Skid:6");
    EXPECT_EQ(form->panel(0)->text(), "Connection : OK   Built-in skid, - bps");
    EXPECT_TRUE(form->SBdiscon->isVisible());
    plc.clearCalls();
    tick();  // the first tick after it reads the simulation mode afresh
    EXPECT_EQ(plc.transfers().front(), Rd("RdIOF", 600, 1));
    EXPECT_TRUE(form->simActive());

    plc.connectResult = LINK_ERR_CONNECT;
    plc.dropLink();
    tick();
    ASSERT_EQ(session->status().state, plc::LinkState::Reconnecting);
    act([&] { form->Offline1Click(); });
    EXPECT_EQ(session->status().state, plc::LinkState::Closed);
    EXPECT_EQ(form->panel(0)->text(), "Disconnected");
    EXPECT_FALSE(form->Offline1->isEnabled());
    const int connects = plc.connects;
    QTest::qWait(300);  // six retry delays: none is tried
    EXPECT_EQ(plc.connects, connects);
}

}  // namespace
