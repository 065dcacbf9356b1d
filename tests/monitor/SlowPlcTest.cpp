// The station against PLCs that answer late or not at all: a scripted server that answers
// every request after 800 ms, and toravel-plc frozen with SIGSTOP (the kernel still takes
// its connections, nothing answers). The window's event loop is never held up by them;
// the link's state is always shown as it is; the station gets the PLC back by itself; and
// closing does not wait for a PLC call. The bounds here are generous: the benchmark
// (bench/SessionBench.cpp) gives the figures.
#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>

#include "monitor/Hoofd.h"
#include "plc/ChannelSetup.h"
#include "plc/PlcSession.h"
#include "plc/modbus/ModbusLink.h"
#include "softplc/server/ServerProcess.h"
#include "tests/plc/modbus/RogueServer.h"
#include "tests/support/LoopWatch.h"
#include "tests/support/TestEnvironment.h"

namespace {

// Far above the 50 ms the station is built for, so that a loaded build machine does not
// fail the test; far below what a blocking call would cost (800 ms and more).
constexpr qint64 kGenerousGapMs = 300;
constexpr qint64 kGenerousCloseMs = 2000;

plc::SessionOptions Ticking() {
    plc::SessionOptions options;
    options.tickMs = 200;
    options.reconnectDelayMs = 100;
    return options;
}

class SlowPlcTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testenv::ClearConfig();
        plc::RegisterModbusDrivers();
    }
    // Closes the station as the operator does and says how long the window waited.
    qint64 closeStation() {
        QElapsedTimer clock;
        clock.start();
        form->FormClose();
        return clock.elapsed();
    }
    std::unique_ptr<plc::PlcSession> session;
    std::unique_ptr<THoofdForm> form;
};

TEST_F(SlowPlcTest, APlcThatAnswersAfter800msNeverHoldsTheWindow) {
    roguetest::RogueServer slow([](const roguetest::Bytes&, const roguetest::Bytes& sound) {
        return roguetest::Answer{sound, 800};
    });
    session = std::make_unique<plc::PlcSession>(Ticking());
    form = std::make_unique<THoofdForm>(*session);
    session->setSetup(plc::TcpSetup("127.0.0.1", slow.port(), 2000));

    testenv::LoopWatch watch;
    watch.start();
    form->Online1Click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->isOnline(); }, 10000));
    // Polling: each tick's reads take seconds; the window goes on meanwhile.
    QTest::qWait(2500);
    EXPECT_TRUE(form->panel(0)->text().startsWith("Connection : OK"))
        << form->panel(0)->text().toStdString();
    // A settings write asked in the middle of it.
    session->writeRegisters(skid::blocks::SimValues, {280, 240, 345, 24, 500, 500});
    QTest::qWait(1000);
    EXPECT_LT(watch.longestGapMs(), kGenerousGapMs);
    // Closing with a read and the write under way.
    EXPECT_LT(closeStation(), kGenerousCloseMs);
}

TEST_F(SlowPlcTest, AFrozenPlcIsShownLostAndComesBackByItself) {
    softplc::server::ServerProcess server;
    std::string error;
    ASSERT_TRUE(server.start({}, &error)) << error;
    session = std::make_unique<plc::PlcSession>(Ticking());
    form = std::make_unique<THoofdForm>(*session);
    session->setSetup(plc::TcpSetup("127.0.0.1", server.port(), 400));
    form->Online1Click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->isOnline(); }, 5000));
    QTest::qWait(500);  // a few healthy ticks

    testenv::LoopWatch watch;
    watch.start();
    ::kill(server.pid(), SIGSTOP);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return session->status().state == plc::LinkState::Reconnecting; }, 5000));
    EXPECT_TRUE(form->panel(0)->text().startsWith("Connection lost: No response from PLC"))
        << form->panel(0)->text().toStdString();
    EXPECT_EQ(form->windowTitle(), "Skid Morvandel");
    // Attempts against the frozen PLC, each a timeout on the session's thread.
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->status().attempt >= 3; }, 10000));
    EXPECT_LT(watch.longestGapMs(), kGenerousGapMs);
    EXPECT_FALSE(session->isOnline());

    ::kill(server.pid(), SIGCONT);
    ASSERT_TRUE(QTest::qWaitFor([&] { return session->isOnline(); }, 10000));
    EXPECT_TRUE(form->windowTitle().startsWith("Connection with Skid:"));

    // Frozen again, closed while an attempt waits for its timeout.
    ::kill(server.pid(), SIGSTOP);
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return session->status().cause == plc::StatusCause::Reconnecting; }, 5000));
    EXPECT_LT(closeStation(), kGenerousCloseMs);
    ::kill(server.pid(), SIGCONT);
    server.stop(SIGTERM);
}

}  // namespace
