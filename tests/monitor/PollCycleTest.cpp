// The poll tick, the simulation switch and the alarm reset, driven tick by tick against
// the scripted PLC.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>

#include "monitor/AutoReconnect.h"
#include "monitor/Hoofd.h"
#include "monitor/PictureDecode.h"
#include "monitor/PictureWidgets.h"
#include "monitor/ProcessPicture.h"
#include "plc/Connect.h"
#include "plc/Link.h"
#include "tests/support/FakePlc.h"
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

std::vector<Call> With(std::vector<Call> first, const std::vector<Call>& then) {
    first.insert(first.end(), then.begin(), then.end());
    return first;
}

class PollCycleTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testenv::ClearConfig();
        ResetConnectModule();
        QLocale::setDefault(QLocale::c());
        form = std::make_unique<THoofdForm>();
        form->Timer1->stop();
    }
    void TearDown() override { form.reset(); }

    void connect() {
        form->Online1Click();
        plc.clearCalls();
    }

    fake::FakePlc plc;
    std::unique_ptr<THoofdForm> form;
};

TEST_F(PollCycleTest, OfflineTicksReadNothing) {
    form->Timer1Timer();
    form->Timer1Timer();
    EXPECT_TRUE(plc.calls.empty());
    EXPECT_FALSE(form->WasOnline);
}

TEST_F(PollCycleTest, FirstTickReadsTheSimulationModeThenTheSixBlocks) {
    connect();
    form->Timer1Timer();
    EXPECT_EQ(plc.transfers(), With({Rd("RdIOF", 600, 1)}, kTick));
    EXPECT_TRUE(form->WasOnline);
    EXPECT_TRUE(form->SimulatieUit->isVisible());
    EXPECT_FALSE(form->SimulatieAan->isVisible());
    EXPECT_EQ(form->panel(3)->text(), "Simulatie is UIT");

    plc.clearCalls();
    form->Timer1Timer();
    EXPECT_EQ(plc.transfers(), kTick);
}

TEST_F(PollCycleTest, SimulationModeAddsTheSimulatedLevels) {
    plc.flags[600] = '1';
    connect();
    form->Timer1Timer();
    std::vector<Call> expected = {Rd("RdIOF", 600, 1)};
    for (const Call& c : kTick) {
        expected.push_back(c);
        if (c.address == 620) expected.push_back(Rd("RdRTC", 620, 3));
    }
    EXPECT_EQ(plc.transfers(), expected);
    EXPECT_TRUE(form->SimActive);
    EXPECT_TRUE(form->SimulatieAan->isVisible());
    EXPECT_FALSE(form->SimulatieUit->isVisible());
    EXPECT_EQ(form->panel(3)->text(), "Simulatie is AAN");
}

TEST_F(PollCycleTest, FailingBlocksDoNotStopTheTick) {
    connect();
    for (const Call& c : kTick) plc.fail(c.op, c.address, LINK_ERR_TIMEOUT);
    form->Timer1Timer();
    EXPECT_EQ(plc.transfers(), With({Rd("RdIOF", 600, 1)}, kTick));
    EXPECT_TRUE(IsOnline());  // the tick never closes the channel itself
}

TEST_F(PollCycleTest, FailedModeReadLeavesTheButtonsHidden) {
    connect();
    plc.fail("RdIOF", 600, LINK_ERR_TIMEOUT);
    form->Timer1Timer();
    EXPECT_FALSE(form->SimulatieUit->isVisible());
    EXPECT_FALSE(form->SimulatieAan->isVisible());
    EXPECT_EQ(LastResult, LINK_ERR_TIMEOUT);
    plc.heal("RdIOF", 600);
    plc.clearCalls();
    form->Timer1Timer();  // not the first online tick any more: no second try
    EXPECT_EQ(plc.transfers(), kTick);
}

TEST_F(PollCycleTest, DisconnectEndsTheOnlineSpellAndReconnectReadsTheModeAgain) {
    connect();
    form->Timer1Timer();
    form->Offline1Click();
    form->Timer1Timer();
    EXPECT_FALSE(form->WasOnline);
    connect();
    form->Timer1Timer();
    EXPECT_EQ(plc.transfers().front(), Rd("RdIOF", 600, 1));
}

TEST_F(PollCycleTest, LinkThatDropsShowsOfflineFromTheNextTick) {
    connect();
    form->Timer1Timer();
    plc.dropLink();
    plc.clearCalls();
    form->Timer1Timer();
    EXPECT_TRUE(plc.transfers().empty());
    EXPECT_FALSE(form->WasOnline);
}

TEST_F(PollCycleTest, SimulationButtonsShowWhatThePlcHolds) {
    connect();
    form->Timer1Timer();
    plc.clearCalls();
    form->SimulatieUitClick();
    EXPECT_EQ(plc.transfers(), std::vector<Call>({{"WrOF", 600, 1, "1"}, Rd("RdIOF", 600, 1)}));
    EXPECT_TRUE(form->SimActive);
    EXPECT_TRUE(form->SimulatieAan->isVisible());
    EXPECT_EQ(form->panel(3)->text(), "Simulatie is AAN");
    plc.clearCalls();
    form->Timer1Timer();  // the next tick already takes the levels from R620..R622
    EXPECT_EQ(plc.callsOf("RdRTC").back(), Rd("RdRTC", 620, 3));

    form->SimulatieAanClick();
    EXPECT_FALSE(form->SimActive);
    EXPECT_EQ(form->panel(3)->text(), "Simulatie is UIT");

    plc.ignoreWrites = true;  // a PLC that ignores the switch
    form->SimulatieUitClick();
    EXPECT_FALSE(form->SimActive);
    EXPECT_TRUE(form->SimulatieUit->isVisible());
    EXPECT_FALSE(form->SimulatieAan->isVisible());
    EXPECT_EQ(form->panel(3)->text(), "Simulatie is UIT");
}

TEST_F(PollCycleTest, AlarmLightIsAMomentaryPushButton) {
    form->P105MouseDown();  // offline: nothing is written
    form->P105MouseUp();
    EXPECT_TRUE(plc.calls.empty());
    connect();
    form->P105MouseDown();
    EXPECT_EQ(plc.flags[615], '1');
    form->P105MouseUp();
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
    form->Timer1Timer();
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
    form->Timer1Timer();
    // Every position the bar takes during a tick: only R620, never the switches' 95.
    QSignalSpy moves(form->Panel1->bar(kBarW), &QProgressBar::valueChanged);
    plc.registers[620] = 30;
    form->Timer1Timer();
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
        form->Timer1Timer();
        ASSERT_EQ(LiveBlocks(*form->Panel1), "VECLSHA");
        plc.fail(read.op, read.address, LINK_ERR_MB_ILLEGAL_ADDRESS);
        form->Timer1Timer();
        EXPECT_EQ(LiveBlocks(*form->Panel1), look) << read.address;
        const QChar media = read.op == "RdRTC" ? 'R' : 'F';
        EXPECT_EQ(form->panel(0)->text(),
                  QString("Read %1%2..%1%3 failed: PLC exception: illegal data address")
                      .arg(media)
                      .arg(read.address)
                      .arg(read.address + read.count - 1));
        plc.heal(read.op, read.address);
        form->Timer1Timer();
        EXPECT_EQ(LiveBlocks(*form->Panel1), "VECLSHA") << read.address;
        EXPECT_EQ(form->panel(0)->text(), connected);
    }
}

TEST_F(PollCycleTest, AFailedStatusBlockClearsAnAlarmThatWasShown) {
    connect();
    fake::SetFlags(plc, 100, "0100011");  // running, alarm, liquid leak
    form->Timer1Timer();
    EXPECT_EQ(Indicator(*form->Panel1, "P105")->color(), kRed);
    EXPECT_EQ(StatusLabel(*form->Panel1)->text(), "Proces is running");
    plc.fail("RdIOF", 100, LINK_ERR_PLC_BUSY);
    form->Timer1Timer();
    EXPECT_EQ(Indicator(*form->Panel1, "P105")->color(), kSilver);
    EXPECT_EQ(Indicator(*form->Panel1, "P106")->color(), kSilver);
    EXPECT_TRUE(StatusLabel(*form->Panel1)->text().isEmpty());
}

TEST_F(PollCycleTest, EveryOfflineTickWritesTheOfflineLook) {
    FillLivePlc(plc);
    connect();
    form->Timer1Timer();
    ASSERT_EQ(LiveBlocks(*form->Panel1), "VECLSHA");
    plc.dropLink();
    form->Timer1Timer();
    EXPECT_EQ(LiveBlocks(*form->Panel1), "-------");
    EXPECT_EQ(form->Panel1->animation(kPompW)->frame(), kPumpOffline);
    EXPECT_EQ(form->Panel1->animation(kRinse)->frame(), kValveOffline);
    form->Panel1->updateValues(std::array<int32_t, 22>{500}.data());
    form->Timer1Timer();  // not only the first offline tick
    EXPECT_EQ(form->Panel1->valueLabel(0)->text(), kNoValueText);
}

TEST_F(PollCycleTest, ALinkThatClosesItselfIsShownAsLost) {
    plc.flags[600] = '1';
    plc.registers[10] = 6;
    connect();
    form->Timer1Timer();
    ASSERT_TRUE(form->SimActive);
    ASSERT_EQ(form->windowTitle(), "Connection with Skid:6");
    plc.failureClosesLink = true;
    plc.fail("RdRTC", 100, LINK_ERR_TIMEOUT);
    form->Timer1Timer();  // the read that times out closes the channel
    EXPECT_EQ(LiveBlocks(*form->Panel1), "-------");
    EXPECT_EQ(form->windowTitle(), "Skid Morvandel");
    EXPECT_EQ(form->panel(0)->text(),
              "Connection lost: No response from PLC (timeout), channel closed");
    EXPECT_FALSE(form->SimActive);
    EXPECT_FALSE(form->SimulatieUit->isVisible());
    EXPECT_FALSE(form->SimulatieAan->isVisible());
    EXPECT_TRUE(form->panel(3)->text().isEmpty());
    EXPECT_TRUE(form->SBCon->isVisible());
    EXPECT_TRUE(form->Online1->isEnabled());
    EXPECT_FALSE(form->Offline1->isEnabled());  // the built-in skid does not retry
    EXPECT_FALSE(form->SBSim->isEnabled());
    plc.clearCalls();
    form->Timer1Timer();  // later ticks keep the off-line look and read nothing
    EXPECT_TRUE(plc.calls.empty());
    EXPECT_EQ(form->panel(0)->text(),
              "Connection lost: No response from PLC (timeout), channel closed");

    // Off-line after the drop says so; On-line gets the PLC back.
    form->Offline1Click();
    EXPECT_EQ(form->panel(0)->text(), "Disconnected");
    plc.heal("RdRTC", 100);
    form->Online1Click();
    EXPECT_TRUE(IsOnline());
    EXPECT_EQ(form->windowTitle(), "Connection with Skid:6");
}

TEST_F(PollCycleTest, SimulationModeIsForgottenOnConnectDisconnectAndAFailedModeRead) {
    plc.flags[600] = '1';
    connect();
    form->Timer1Timer();
    ASSERT_TRUE(form->SimActive);
    form->Offline1Click();
    EXPECT_FALSE(form->SimActive);

    form->SimActive = true;  // as if a simulation click had just read "1"
    form->Online1Click();
    EXPECT_FALSE(form->SimActive);

    plc.fail("RdIOF", 600, LINK_ERR_MB_DEVICE_FAILURE);
    form->SimActive = true;
    form->SimulatieUitClick();
    EXPECT_FALSE(form->SimActive);
    EXPECT_TRUE(form->panel(3)->text().isEmpty());
    plc.clearCalls();
    form->Timer1Timer();  // levels from the switches, not from R620..R622
    EXPECT_TRUE(plc.callsOf("RdRTC").size() == 1u);
}

TEST_F(PollCycleTest, AStoppedPlcIsShownAsStoppedUntilItRunsAgain) {
    connect();
    const QString connected = form->panel(0)->text();
    fake::SetFlags(plc, 100, "01");  // F101: the process runs
    form->Timer1Timer();
    EXPECT_EQ(StatusLabel(*form->Panel1)->text(), "Proces is running");
    plc.running = false;
    form->Timer1Timer();
    EXPECT_EQ(form->panel(0)->text(), "PLC stopped");
    EXPECT_EQ(StatusLabel(*form->Panel1)->text(), "PLC stopped");
    EXPECT_TRUE(form->PlcStopped);
    plc.running = true;
    fake::SetFlags(plc, 100, "00");  // no state flag set: nothing left to claim
    form->Timer1Timer();
    EXPECT_FALSE(form->PlcStopped);
    EXPECT_EQ(form->panel(0)->text(), connected);
    EXPECT_TRUE(StatusLabel(*form->Panel1)->text().isEmpty());
}

TEST_F(PollCycleTest, APlcThatCannotTellItsRunStateIsNotCalledStopped) {
    connect();
    plc.running = false;
    plc.fail("RunState", 0, LINK_ERR_NOT_SUPPORTED);
    form->Timer1Timer();
    EXPECT_FALSE(form->PlcStopped);
    EXPECT_NE(form->panel(0)->text(), "PLC stopped");
}

TEST_F(PollCycleTest, TheStationReconnectsByItselfAndOffLineStopsIt) {
    plc.registers[10] = 6;
    plc.flags[600] = '1';
    connect();
    ChannelSetup.AutoReconnect = LINK_RECONNECT_ON;  // as the connection dialog stores it
    form->Reconnect->setRetryDelay(200);
    form->Timer1Timer();
    plc.dropLink();
    form->Timer1Timer();
    EXPECT_EQ(form->panel(0)->text(), "Connection lost: Connection to PLC lost, channel closed");
    EXPECT_TRUE(form->Reconnect->active());
    EXPECT_TRUE(form->Offline1->isEnabled());  // the way to stop retrying
    EXPECT_TRUE(form->Online1->isEnabled());

    // Between attempts no worker runs, so the scripted PLC can be changed safely.
    plc.connectResult = LINK_ERR_CONNECT;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return form->panel(0)->text().startsWith("Reconnect attempt 1 failed"); }, 3000));
    EXPECT_EQ(form->panel(0)->text(), "Reconnect attempt 1 failed: PLC not reachable");
    EXPECT_FALSE(IsOnline());
    plc.connectResult = LINK_OK;
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsOnline(); }, 3000));
    EXPECT_EQ(form->Reconnect->attempts(), 2);
    EXPECT_FALSE(form->Reconnect->active());
    EXPECT_EQ(form->windowTitle(), "Connection with Skid:6");
    EXPECT_EQ(form->panel(0)->text(), "Connection : OK   Built-in skid, - bps");
    EXPECT_TRUE(form->SBdiscon->isVisible());
    plc.clearCalls();
    form->Timer1Timer();  // the first tick after it reads the simulation mode afresh
    EXPECT_EQ(plc.transfers().front(), Rd("RdIOF", 600, 1));
    EXPECT_TRUE(form->SimActive);

    plc.dropLink();
    form->Timer1Timer();
    ASSERT_TRUE(form->Reconnect->active());
    form->Offline1Click();
    EXPECT_FALSE(form->Reconnect->active());
    EXPECT_EQ(form->panel(0)->text(), "Disconnected");
    EXPECT_FALSE(form->Offline1->isEnabled());
    const int connects = plc.connects;
    QTest::qWait(400);
    EXPECT_EQ(plc.connects, connects);
}

}  // namespace
