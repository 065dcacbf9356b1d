// The main window against a PLC that freezes: toravel-plc stopped with SIGSTOP still
// takes TCP connections (the kernel completes them) but never answers. The window's
// event loop may wait for one response timeout when the freeze catches a poll tick, and
// never for a reconnect attempt.
#include <gtest/gtest.h>
#include <signal.h>

#include <QElapsedTimer>
#include <QLabel>
#include <QTest>
#include <QTimer>
#include <algorithm>

#include "monitor/AutoReconnect.h"
#include "monitor/Hoofd.h"
#include "plc/ChannelSetup.h"
#include "plc/Connect.h"
#include "plc/Link.h"
#include "plc/modbus/ModbusLink.h"
#include "softplc/server/ServerProcess.h"
#include "tests/support/TestEnvironment.h"

namespace {

constexpr int kTimeoutMs = 400;

// The longest time the event loop went without serving a 10 ms timer.
class LoopWatch {
  public:
    LoopWatch() {
        timer_.setInterval(10);
        QObject::connect(&timer_, &QTimer::timeout,
                         [this] { longest_ = std::max(longest_, clock_.restart()); });
    }
    void start() {
        longest_ = 0;
        clock_.start();
        timer_.start();
    }
    qint64 longestGapMs() const { return longest_; }

  private:
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 longest_ = 0;
};

TEST(FrozenPlc, TheWindowWaitsAtMostOneTimeoutAndNeverForAReconnect) {
    testenv::ClearConfig();
    ResetConnectModule();
    plc::RegisterModbusDrivers();
    softplc::server::ServerProcess server;
    std::string error;
    ASSERT_TRUE(server.start({}, &error)) << error;

    THoofdForm form;
    ChannelSetup = plc::TcpSetup("127.0.0.1", server.port(), kTimeoutMs);
    form.Reconnect->setRetryDelay(100);
    form.Online1Click();
    ASSERT_TRUE(IsOnline()) << form.panel(0)->text().toStdString();
    form.Timer1->setInterval(100);
    QTest::qWait(300);  // a few healthy ticks

    LoopWatch watch;
    watch.start();
    ::kill(server.pid(), SIGSTOP);
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.Reconnect->active(); }, 5 * kTimeoutMs));
    // The tick that met the freeze waited for one timeout, not for one per read.
    EXPECT_LT(watch.longestGapMs(), 2 * kTimeoutMs);
    EXPECT_TRUE(form.panel(0)->text().startsWith("Connection lost: No response from PLC"))
        << form.panel(0)->text().toStdString();

    // Attempts against the frozen PLC: each costs a timeout on the worker, none on the
    // window.
    watch.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form.Reconnect->attempts() >= 3; }, 10000));
    QTest::qWait(kTimeoutMs);
    EXPECT_LT(watch.longestGapMs(), kTimeoutMs);
    EXPECT_FALSE(IsOnline());

    ::kill(server.pid(), SIGCONT);
    ASSERT_TRUE(QTest::qWaitFor([&] { return IsOnline(); }, 10000));
    EXPECT_TRUE(form.windowTitle().startsWith("Connection with Skid:"));
    form.FormClose();
    server.stop(SIGTERM);
}

}  // namespace
