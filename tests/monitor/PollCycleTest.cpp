// The poll tick, the simulation switch and the alarm reset, driven tick by tick against
// the scripted PLC.
#include <gtest/gtest.h>

#include <QAction>
#include <QLabel>
#include <QLocale>
#include <QProgressBar>
#include <QTest>
#include <QTimer>

#include "monitor/Hoofd.h"
#include "monitor/PictureWidgets.h"
#include "monitor/ProcessPicture.h"
#include "plc/Connect.h"
#include "plc/Link.h"
#include "tests/support/FakePlc.h"
#include "tests/support/TestEnvironment.h"

namespace {

using fake::Call;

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

}  // namespace
