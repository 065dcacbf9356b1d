// The PLC session against the scripted PLC: it owns the channel on a thread of its own,
// finds a lost link once, whoever met it, gets it back by itself, and hands the window
// thread whole ticks and the outcome of every request.
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>

#include "plc/Link.h"
#include "plc/PlcSession.h"
#include "plc/TickPlan.h"
#include "tests/support/FakePlc.h"
#include "tests/support/SessionDriver.h"
#include "tests/support/TestEnvironment.h"

namespace {

using fake::Call;
using plc::LinkState;
using plc::StatusCause;

class SessionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testenv::ClearConfig();
        session = testenv::ManualSession();
        QObject::connect(session.get(), &plc::PlcSession::statusChanged,
                         [this](const plc::SessionStatus& s) { statuses.push_back(s); });
        QObject::connect(session.get(), &plc::PlcSession::tickReady,
                         [this](const plc::TickPtr& t) { ticks.push_back(t); });
    }
    void TearDown() override { session.reset(); }

    void open() {
        ASSERT_TRUE(testenv::Open(*session));
        plc.clearCalls();
        statuses.clear();
    }
    plc::TickPtr tick() {
        testenv::Tick(*session);
        return ticks.empty() ? nullptr : ticks.back();
    }
    std::vector<StatusCause> causes() const {
        std::vector<StatusCause> out;
        for (const auto& s : statuses) out.push_back(s.cause);
        return out;
    }
    // A reply's outcome, kept when it comes: the reply itself goes once it has finished.
    struct Watched {
        std::shared_ptr<plc::Outcome> outcome = std::make_shared<plc::Outcome>();
        std::shared_ptr<bool> done = std::make_shared<bool>(false);
    };
    static Watched watch(plc::PlcReply* reply) {
        Watched w;
        QObject::connect(reply, &plc::PlcReply::finished, [reply, w] {
            *w.outcome = reply->outcome();
            *w.done = true;
        });
        return w;
    }
    static plc::Outcome await(const Watched& w) {
        EXPECT_TRUE(QTest::qWaitFor([&w] { return *w.done; }, 10000));
        return *w.outcome;
    }
    static plc::Outcome await(plc::PlcReply* reply) { return await(watch(reply)); }
    void reconnectBy(LinkSetup setup = {}) {
        setup.AutoReconnect = LINK_RECONNECT_ON;
        session->setSetup(setup);
    }

    fake::FakePlc plc;
    std::unique_ptr<plc::PlcSession> session;
    std::vector<plc::SessionStatus> statuses;
    std::vector<plc::TickPtr> ticks;
};

TEST_F(SessionTest, OnLineOpensReadsTheSkidNumberAndOffLineCloses) {
    plc.registers[10] = 6;
    const Watched reply = watch(session->open());
    EXPECT_EQ(session->status().state, LinkState::Connecting);  // at once, before the PLC
    const plc::Outcome opened = await(reply);
    EXPECT_EQ(opened.result, LINK_OK);
    ASSERT_TRUE(opened.status.skidNumber);
    EXPECT_EQ(*opened.status.skidNumber, 6);
    EXPECT_EQ(opened.status.portName, "Built-in skid");
    EXPECT_TRUE(session->isOnline());
    EXPECT_NE(session->connection(), 0u);
    EXPECT_EQ(causes(), (std::vector<StatusCause>{StatusCause::Connecting, StatusCause::Opened}));
    EXPECT_EQ(plc.transfers(), std::vector<Call>({{"RdRTC", 10, 1, ""}}));

    const Watched close = watch(session->close());
    EXPECT_EQ(session->status().state, LinkState::Closed);  // at once, before the PLC
    EXPECT_EQ(session->connection(), 0u);
    EXPECT_EQ(await(close).result, LINK_OK);
    EXPECT_EQ(plc.callsOf("Close").size(), 1u);

    // Off-line again: nothing to disconnect.
    EXPECT_EQ(await(session->close()).result, LINK_OK);
    EXPECT_EQ(plc.callsOf("Close").size(), 1u);
}

TEST_F(SessionTest, AFailedOnLineSaysWhyAndAFailedDisconnectToo) {
    plc.connectResult = LINK_ERR_CONNECT;
    const plc::Outcome failed = await(session->open());
    EXPECT_EQ(failed.result, LINK_ERR_CONNECT);
    EXPECT_EQ(session->status().cause, StatusCause::OpenFailed);
    EXPECT_EQ(session->status().result, LINK_ERR_CONNECT);
    EXPECT_EQ(session->status().state, LinkState::Closed);  // the built-in skid: no retry

    plc.connectResult = LINK_OK;
    open();
    plc.disconnectResult = LINK_ERR_LINK_LOST;
    EXPECT_EQ(await(session->close()).result, LINK_ERR_LINK_LOST);
    EXPECT_FALSE(session->isOnline());
}

// Whichever request meets the closed channel makes the loss known, once, with the failure
// that closed it; from then on nothing more is read until the channel is back.
TEST_F(SessionTest, ALossIsFoundOnceByWhicheverRequestMetIt) {
    open();
    tick();
    plc.failureClosesLink = true;
    plc.fail("RdRTC", 200, LINK_ERR_TIMEOUT);
    const plc::Outcome read = await(session->read(skid::blocks::Settings));
    EXPECT_EQ(read.result, LINK_ERR_TIMEOUT);
    ASSERT_EQ(causes(), std::vector<StatusCause>{StatusCause::Lost});
    EXPECT_EQ(statuses.back().result, LINK_ERR_TIMEOUT);  // not "channel is not open"
    EXPECT_EQ(session->status().state, LinkState::Lost);
    plc.clearCalls();
    const plc::TickPtr offline = tick();
    ASSERT_TRUE(offline);
    EXPECT_EQ(offline->state, LinkState::Lost);
    EXPECT_TRUE(offline->pictureBlocks.empty());
    EXPECT_TRUE(plc.calls.empty());
    EXPECT_EQ(causes().size(), 1u);
    EXPECT_EQ(await(session->writeFlag(615, true)).result, LINK_ERR_NOT_OPEN);
    EXPECT_TRUE(plc.calls.empty());
}

TEST_F(SessionTest, ATickCarriesEveryReadInOrderAndTheLinkItWentOver) {
    plc.flags[600] = '1';
    plc.registers[100] = 235;
    session->setSimulationWindow(true);
    open();
    const plc::TickPtr t = tick();
    ASSERT_TRUE(t);
    EXPECT_TRUE(t->picture);
    EXPECT_TRUE(t->firstOfConnection);
    EXPECT_EQ(t->connection, session->connection());
    ASSERT_TRUE(t->simulationModeRead);
    EXPECT_EQ(t->simulationMode, std::optional<bool>(true));
    ASSERT_TRUE(t->settingsRead);
    EXPECT_TRUE(t->settingsRead->ok());
    std::vector<skid::Block> read;
    for (const plc::BlockRead& r : t->pictureBlocks) read.push_back(r.block);
    const std::vector<skid::Block> picture = plc::PictureBlocks(true);
    ASSERT_EQ(read.size(), picture.size());
    for (size_t i = 0; i < read.size(); ++i) EXPECT_TRUE(plc::SameBlock(read[i], picture[i]));
    EXPECT_EQ(t->pictureBlocks.front().values()[0], 235);
    EXPECT_EQ(t->simulationBlocks.size(), 4u);
    EXPECT_EQ(t->running, std::optional<bool>(true));
    EXPECT_EQ(plc.calls.back().op, "RunState");  // the run state last

    session->setSimulationWindow(false);
    plc.clearCalls();
    const plc::TickPtr second = tick();
    EXPECT_FALSE(second->firstOfConnection);
    EXPECT_FALSE(second->simulationModeRead);
    EXPECT_FALSE(second->settingsRead);
    EXPECT_TRUE(second->simulationBlocks.empty());
}

TEST_F(SessionTest, ARunStateThatCannotBeReadIsUnknownNeverStopped) {
    open();
    plc.running = false;
    EXPECT_EQ(tick()->running, std::optional<bool>(false));
    for (LinkResult failure : {LINK_ERR_NOT_SUPPORTED, LINK_ERR_TIMEOUT}) {
        plc.fail("RunState", 0, failure);
        const plc::TickPtr t = tick();
        EXPECT_FALSE(t->running.has_value()) << failure;
        EXPECT_TRUE(session->isOnline());
    }
}

// A PLC slower than the operator: a request asked while a tick reads goes out between two
// of the tick's reads, not after the whole tick.
TEST_F(SessionTest, ARequestGoesOutBetweenTheReadsOfATick) {
    open();
    std::atomic<bool> held{false}, release{false};
    plc.beforeCall = [&](const Call& c) {
        if (c.op != "RdRTC" || c.address != 100) return;
        held = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    const Watched tickReply = watch(session->tickNow());
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.load(); }, 5000));
    const Watched write = watch(session->writeFlag(615, true, "the alarm light"));
    release = true;
    await(write);
    await(tickReply);
    plc.beforeCall = nullptr;
    const std::vector<Call> calls = plc.transfers();
    ASSERT_GE(calls.size(), 5u);
    EXPECT_EQ(calls[0], (Call{"RdIOF", 600, 1, ""}));
    EXPECT_EQ(calls[1], (Call{"RdRTC", 200, 22, ""}));
    EXPECT_EQ(calls[2], (Call{"RdRTC", 100, 22, ""}));
    EXPECT_EQ(calls[3], (Call{"WrOF", 615, 1, "1"}));
    EXPECT_EQ(calls[4], (Call{"RdIOF", 670, 22, ""}));
}

TEST_F(SessionTest, OffLineTakesEffectAtOnceAndNothingOfTheOldConnectionFollows) {
    open();
    std::atomic<bool> held{false}, release{false};
    plc.beforeCall = [&](const Call& c) {
        if (c.op != "RdIOF" || c.address != 670) return;
        held = true;
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    };
    ticks.clear();
    session->tickNow();
    ASSERT_TRUE(QTest::qWaitFor([&] { return held.load(); }, 5000));
    const Watched write = watch(session->writeFlag(615, true));  // asked before Off-line
    const Watched close = watch(session->close());
    EXPECT_FALSE(session->isOnline());
    release = true;
    EXPECT_EQ(await(close).result, LINK_OK);
    EXPECT_EQ(await(write).result, LINK_ERR_NOT_OPEN);  // nothing is written after Off-line
    testenv::Settle(*session);
    plc.beforeCall = nullptr;
    EXPECT_TRUE(ticks.empty());  // the tick cut short by Off-line is not shown
    EXPECT_TRUE(plc.callsOf("WrOF").empty());
    EXPECT_EQ(session->status().state, LinkState::Closed);
}

TEST_F(SessionTest, ALostLinkComesBackByItselfOnlyWhenThePlcAnswers) {
    plc.registers[10] = 6;
    reconnectBy();
    open();
    const uint64_t first = session->connection();
    plc.connectResult = LINK_ERR_CONNECT;
    plc.dropLink();
    tick();
    // No call saw it go: the loss says the link was lost, not the next read's "not open".
    const auto lost = std::find_if(statuses.begin(), statuses.end(),
                                   [](const auto& s) { return s.cause == StatusCause::Lost; });
    ASSERT_NE(lost, statuses.end());
    EXPECT_EQ(lost->result, LINK_ERR_LINK_LOST);
    EXPECT_EQ(session->status().state, LinkState::Reconnecting);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return session->status().cause == StatusCause::ReconnectFailed; }, 3000));
    EXPECT_EQ(session->status().result, LINK_ERR_CONNECT);

    // A PLC that takes the connection but never answers the first read is not taken as back.
    plc.failureClosesLink = true;
    plc.fail("RdRTC", 10, LINK_ERR_TIMEOUT);
    plc.connectResult = LINK_OK;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            return session->status().cause == StatusCause::ReconnectFailed &&
                   session->status().result == LINK_ERR_TIMEOUT;
        },
        3000));
    EXPECT_FALSE(session->isOnline());
    EXPECT_FALSE(plc.linkOpen_);
    // One that answers it with an exception is there, though its skid number is unknown.
    plc.failureClosesLink = false;
    plc.fail("RdRTC", 10, LINK_ERR_MB_ILLEGAL_ADDRESS);
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->isOnline(); }, 3000));
    EXPECT_EQ(session->status().cause, StatusCause::Reconnected);
    EXPECT_FALSE(session->status().skidNumber.has_value());
    plc.heal("RdRTC", 10);
    plc.connectResult = LINK_ERR_CONNECT;
    plc.dropLink();
    tick();
    plc.connectResult = LINK_OK;
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->isOnline(); }, 3000));
    EXPECT_EQ(session->status().cause, StatusCause::Reconnected);
    EXPECT_EQ(session->status().skidNumber, std::optional<int32_t>(6));
    EXPECT_NE(session->connection(), first);
    const plc::TickPtr t = tick();
    EXPECT_TRUE(t->firstOfConnection);  // the simulation mode is read afresh
    EXPECT_EQ(t->connection, session->connection());
}

TEST_F(SessionTest, OffLineStopsTheRetries) {
    reconnectBy();
    plc.connectResult = LINK_ERR_CONNECT;
    await(session->open());
    ASSERT_EQ(session->status().state, LinkState::Reconnecting);
    EXPECT_EQ(session->status().cause, StatusCause::OpenFailed);
    ASSERT_TRUE(QTest::qWaitFor([&] { return plc.connects >= 2; }, 3000));
    await(session->close());
    const int connects = plc.connects;
    QTest::qWait(300);  // six retry delays
    EXPECT_EQ(plc.connects, connects);
    EXPECT_EQ(session->status().state, LinkState::Closed);
}

// Closing the station while a call waits for a PLC that never answers: the window thread
// waits a moment, not for the call. The call stays stuck for the rest of this process, so
// the hook uses nothing that goes with the test.
std::atomic<bool> g_held{false};

TEST_F(SessionTest, ShutDownDoesNotWaitForACallUnderWay) {
    open();
    plc.beforeCall = [](const Call& c) {
        if (c.op != "RdRTC" || c.address != 200) return;
        g_held = true;
        for (;;) std::this_thread::sleep_for(std::chrono::seconds(1));
    };
    session->read(skid::blocks::Settings);
    ASSERT_TRUE(QTest::qWaitFor([] { return g_held.load(); }, 5000));
    const auto start = std::chrono::steady_clock::now();
    session->shutdown();
    const auto took = std::chrono::steady_clock::now() - start;
    // Generous: the session waits 300 ms; the PLC would have held it for ever.
    EXPECT_LT(took, std::chrono::seconds(3));
}

}  // namespace
