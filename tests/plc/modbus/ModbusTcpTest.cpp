// The station's library against toravel-plc over Modbus TCP on the loopback interface.
#include <gtest/gtest.h>
#include <modbus.h>
#include <signal.h>

#include <chrono>
#include <filesystem>

#include <QComboBox>
#include <QDialogButtonBox>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>

#include "plc/Connect.h"
#include "plc/PlcSession.h"
#include "softplc/server/ServerProcess.h"
#include "tests/plc/modbus/LinkFixture.h"
#include "tests/support/SessionDriver.h"
#include "tests/support/TestEnvironment.h"

namespace {

using namespace linktest;
using softplc::server::ServerProcess;

// Each test gets its own toravel-plc on the loopback interface, with its state file in a fresh
// temporary directory, so nothing carries over from one test to the next.
class TcpTest : public ::testing::Test {
  protected:
    void SetUp() override {
        plc::RegisterModbusDrivers();
        char name[] = "/tmp/toravel-tcp-test-XXXXXX";
        dir = ::mkdtemp(name);
        std::string error;
        // options() is virtual and called here, after construction, so the overrides in the
        // subclasses below take effect.
        ASSERT_TRUE(server.start(options(), &error)) << error;
        setup = TcpSetup(server.port());
    }
    void TearDown() override {
        // Tests that disconnect by themselves set handle to 0 so it is not disconnected twice.
        if (handle) LinkDisconnect(handle, 0, nullptr);
        server.kill();
        std::filesystem::remove_all(dir);
    }
    virtual std::vector<std::string> options() { return {"--state", dir + "/plc.state"}; }
    void connect() { ASSERT_EQ(LinkConnect(&handle, &setup, 0, nullptr), LINK_OK); }

    // Reads holding registers straight through libmodbus, past the library under test.
    std::vector<uint16_t> rawWords(int address, int count) {
        // Addresses here are raw Modbus register numbers: with the default bases register R n
        // occupies words 2n and 2n + 1, so R201 is at 402 and R210 at 420, and the command block
        // is at 60000.
        modbus_t* ctx = modbus_new_tcp("127.0.0.1", server.port());
        std::vector<uint16_t> words(static_cast<size_t>(count));
        EXPECT_EQ(modbus_connect(ctx), 0);
        // modbus_read_registers returns how many registers it read; a short or failed read fails
        // the test, but the vector is returned all the same.
        EXPECT_EQ(modbus_read_registers(ctx, address, count, words.data()), count);
        modbus_close(ctx);
        modbus_free(ctx);
        return words;
    }

    std::string dir;
    ServerProcess server;
    LinkSetup setup{};
    LinkHandle handle = 0;
};

TEST_F(TcpTest, RegistersAndFlagsRoundTrip) {
    connect();
    EXPECT_TRUE(IsOpen(handle));
    ExpectRoundTrips(handle);
    // High word first on the wire: R201 = -70001 = 0xFFFEEE8F.
    EXPECT_EQ(rawWords(402, 2), (std::vector<uint16_t>{0xFFFE, 0xEE8F}));
    // 22 flags plus the terminator; a length of 22 shows one character per flag.
    char many[23];
    EXPECT_EQ(LinkReadFlags(handle, 'F', 670, 22, many), LINK_OK);
    EXPECT_EQ(std::strlen(many), 22u);
}

TEST_F(TcpTest, ExceptionsLeaveTheChannelOpen) {
    connect();
    int32_t regs[22];
    // The server answers with an exception, and an answer leaves the channel open.
    EXPECT_EQ(LinkReadRegisters(handle, 'R', 4090, 22, regs), LINK_ERR_MB_ILLEGAL_ADDRESS);
    char flags[23];
    EXPECT_EQ(LinkReadFlags(handle, 'F', 8190, 5, flags), LINK_ERR_MB_ILLEGAL_ADDRESS);
    EXPECT_TRUE(IsOpen(handle));
    // Beyond what a Modbus address can say: refused before anything is sent.
    EXPECT_EQ(LinkReadRegisters(handle, 'R', 40000, 1, regs), LINK_ERR_ADDRESS);
    EXPECT_EQ(LinkReadRegisters(handle, 'R', 10, 1, regs), LINK_OK);
}

TEST_F(TcpTest, CommandsAndClockGoThroughTheCommandBlock) {
    connect();
    ASSERT_EQ(LinkStop(handle, 0), LINK_OK);
    // Stop leaves 0 in the command block's first word and run leaves 1.
    EXPECT_EQ(rawWords(60000, 1)[0], 0);
    ASSERT_EQ(LinkRun(handle, 0), LINK_OK);
    EXPECT_EQ(rawWords(60000, 1)[0], 1);
    EXPECT_EQ(LinkRestart(handle, 0, 1), LINK_OK);
    EXPECT_EQ(LinkRestart(handle, 0, 0), LINK_OK);

    // A register the skid's program leaves alone (it puts its settings back after a clear).
    const int32_t value[1] = {1234};
    ASSERT_EQ(LinkWriteRegisters(handle, 'R', 3000, 1, value), LINK_OK);
    ASSERT_EQ(LinkClear(handle, 'R'), LINK_OK);
    // Starting at -1 makes a read that filled nothing visible.
    int32_t back[1] = {-1};
    ASSERT_EQ(LinkReadRegisters(handle, 'R', 3000, 1, back), LINK_OK);
    EXPECT_EQ(back[0], 0);

    const LinkClock set{2031, 5, 6, 7, 8, 9};
    ASSERT_EQ(LinkWriteClock(handle, &set), LINK_OK);
    LinkClock got;
    ASSERT_EQ(LinkReadClock(handle, &got), LINK_OK);
    EXPECT_EQ(std::make_tuple(got.year, got.month, got.day, got.hour, got.minute),
              std::make_tuple(2031, 5, 6, 7, 8));
    // The seconds may have moved on between the write and the read.
    EXPECT_GE(got.second, 9);
    const LinkClock bad{2031, 13, 6, 7, 8, 9};
    // Month 13 is refused by the PLC with an exception, and the channel stays open as with the
    // other exceptions.
    EXPECT_EQ(LinkWriteClock(handle, &bad), LINK_ERR_MB_ILLEGAL_VALUE);
    EXPECT_TRUE(IsOpen(handle));
}

// toravel-plc says who it is when the station connects, and its run state is then read;
// a setup that says never keeps it unread.
TEST_F(TcpTest, ToravelPlcTellsItsRunState) {
    connect();
    int32_t running = -1;
    EXPECT_EQ(LinkRunState(handle, &running), LINK_OK);
    EXPECT_EQ(running, 1);
    ASSERT_EQ(LinkStop(handle, 0), LINK_OK);
    EXPECT_EQ(LinkRunState(handle, &running), LINK_OK);
    EXPECT_EQ(running, 0);
    ASSERT_EQ(LinkRun(handle, 0), LINK_OK);
    LinkDisconnect(handle, 0, nullptr);
    handle = 0;

    // With LINK_RUNSTATE_NEVER the run state is not asked for, and running keeps its -1.
    setup.RunState = LINK_RUNSTATE_NEVER;
    connect();
    running = -1;
    EXPECT_EQ(LinkRunState(handle, &running), LINK_ERR_NOT_SUPPORTED);
    EXPECT_EQ(running, -1);
}

TEST_F(TcpTest, TheStationGoesOfflineWhenTheServerDies) {
    auto session = testenv::ManualSession();
    session->setSetup(setup);
    ASSERT_TRUE(testenv::Open(*session)) << session->status().result;
    testenv::Tick(*session);
    ASSERT_TRUE(session->isOnline());

    server.kill();
    // This tick is the first request to meet the dead server; whether the socket reports the loss
    // or the read waits out the timeout decides which result is seen, so both are accepted.
    testenv::Tick(*session);
    EXPECT_FALSE(session->isOnline());
    EXPECT_EQ(session->status().cause, plc::StatusCause::Lost);
    const LinkResult lost = session->status().result;
    EXPECT_TRUE(lost == LINK_ERR_LINK_LOST || lost == LINK_ERR_TIMEOUT) << lost;
}

// The operator's way: the connection dialog set to Modbus TCP, then "On-line".
TEST_F(TcpTest, TheConnectionDialogReachesTheServer) {
    LinkSetup chosen{};
    const int port = server.port();
    // The answer picks the second driver entry when it reads "Modbus TCP", fills the address box
    // found by its placeholder, replaces the spin box holding 502, the usual Modbus TCP port, with
    // the test server's port, and clicks OK.
    testenv::AnswerNextModal([port](QWidget* dialog) {
        for (auto* box : dialog->findChildren<QComboBox*>()) {
            if (box->count() > 1 && box->itemText(1) == "Modbus TCP") box->setCurrentIndex(1);
        }
        for (auto* edit : dialog->findChildren<QLineEdit*>()) {
            if (edit->placeholderText() == "127.0.0.1") edit->setText("127.0.0.1");
        }
        for (auto* spin : dialog->findChildren<QSpinBox*>()) {
            if (spin->value() == 502) spin->setValue(port);
        }
        auto* buttons = dialog->findChild<QDialogButtonBox*>();
        buttons->button(QDialogButtonBox::Ok)->click();
    });
    // 1 means the dialog was accepted and chosen filled in.
    ASSERT_EQ(LinkSetupDialog(nullptr, &chosen), 1);
    EXPECT_EQ(chosen.Driver, uint32_t{LINK_DRIVER_MODBUS_TCP});
    auto session = testenv::ManualSession();
    session->setSetup(chosen);
    EXPECT_TRUE(testenv::Open(*session)) << session->status().result;
    EXPECT_TRUE(session->status().skidNumber.has_value());
    // A TCP channel has no baud rate, shown as "- bps".
    EXPECT_EQ(ConnectedStatusText(session->status()),
              QString("Connection : OK   TCP 127.0.0.1:%1, - bps").arg(port));
    testenv::Close(*session);
    EXPECT_FALSE(session->isOnline());
}

TEST_F(TcpTest, AFrozenServerCostsOneTimeoutThenTheChannelIsClosed) {
    setup.TimeoutMs = 300;
    connect();
    ::kill(server.pid(), SIGSTOP);
    // SIGSTOP freezes the server without closing its socket, so the connection stays up while
    // nothing answers, and the read ends in a timeout rather than a refused connection.
    int32_t regs[22];
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(LinkReadRegisters(handle, 'R', 100, 22, regs), LINK_ERR_TIMEOUT);
    // The rest of the tick's reads come back at once: the channel is closed.
    char flags[23];
    EXPECT_EQ(LinkReadFlags(handle, 'F', 670, 22, flags), LINK_ERR_NOT_OPEN);
    EXPECT_EQ(LinkReadFlags(handle, 'F', 610, 5, flags), LINK_ERR_NOT_OPEN);
    const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                        std::chrono::steady_clock::now() - start)
                        .count();
    // One response timeout for the whole tick, not one per read: the first read waits it
    // out, the others find the channel closed. The margin covers a busy machine.
    EXPECT_GE(ms, 250);
    // Less than two timeouts shows the flag reads did not each wait one out.
    EXPECT_LT(ms, 2 * 300);
    EXPECT_FALSE(IsOpen(handle));
    ::kill(server.pid(), SIGCONT);
}

TEST_F(TcpTest, ConnectToAClosedPortFails) {
    // The port is kept before the kill so the setup points at a port nobody listens on any more.
    const int port = server.port();
    server.kill();
    LinkSetup s = TcpSetup(port);
    EXPECT_EQ(LinkConnect(&handle, &s, 0, nullptr), LINK_ERR_CONNECT);
    // Keeps handle 0 so TearDown skips the disconnect, whatever the failed connect left in it.
    handle = 0;
}

// Adds --low-word-first to the server's options; SetUp's virtual call picks it up.
class LowWordFirstTest : public TcpTest {
  protected:
    std::vector<std::string> options() override {
        return {"--state", dir + "/plc.state", "--low-word-first"};
    }
};

TEST_F(LowWordFirstTest, TheSetupFollowsThePlcsWordOrder) {
    setup.LowWordFirst = 1;
    connect();
    const int32_t value[1] = {0x12345678};
    ASSERT_EQ(LinkWriteRegisters(handle, 'R', 210, 1, value), LINK_OK);
    // With low word first, 0x12345678 goes out as 0x5678 then 0x1234 at words 420 and 421, and the
    // read joins them back.
    EXPECT_EQ(rawWords(420, 2), (std::vector<uint16_t>{0x5678, 0x1234}));
    int32_t back[1] = {};
    ASSERT_EQ(LinkReadRegisters(handle, 'R', 210, 1, back), LINK_OK);
    EXPECT_EQ(back[0], 0x12345678);
}

class OtherBasesTest : public TcpTest {
  protected:
    std::vector<std::string> options() override {
        return {"--state", dir + "/plc.state", "--flag-base", "1000", "--register-base",
                "10000",   "--control-base",   "40000"};
    }
};

TEST_F(OtherBasesTest, TheSetupsBasesPlaceFlagsRegistersAndCommands) {
    setup.FlagBase = 1000;
    setup.RegisterBase = 10000;
    setup.ControlBase = 40000;
    connect();
    const int32_t value[1] = {0x00050006};
    ASSERT_EQ(LinkWriteRegisters(handle, 'R', 210, 1, value), LINK_OK);
    // With register base 10000, R210 starts at 10000 + 2 × 210 = 10420; the high word 5 comes
    // first, then 6.
    EXPECT_EQ(rawWords(10420, 2), (std::vector<uint16_t>{5, 6}));
    ASSERT_EQ(LinkWriteFlag(handle, 'F', 5, 1, "1"), LINK_OK);
    char flags[2] = {};
    ASSERT_EQ(LinkReadFlags(handle, 'F', 5, 1, flags), LINK_OK);
    EXPECT_STREQ(flags, "1");
    ASSERT_EQ(LinkStop(handle, 0), LINK_OK);
    // The stop lands at the control base, word 40000, not at the default 60000.
    EXPECT_EQ(rawWords(40000, 1)[0], 0);
    // The default command block is not there on this PLC.
    setup.ControlBase = 0;
    LinkHandle other = 0;
    ASSERT_EQ(LinkConnect(&other, &setup, 0, nullptr), LINK_OK);
    // The second handle, set to ControlBase 0, gets LINK_ERR_NOT_SUPPORTED for the run instead of
    // a Modbus exception.
    EXPECT_EQ(LinkRun(other, 0), LINK_ERR_NOT_SUPPORTED);
    LinkDisconnect(other, 0, nullptr);
}

}  // namespace
