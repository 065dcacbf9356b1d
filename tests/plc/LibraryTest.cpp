// The communication library on its own: handles, argument checks, the setup file and the
// built-in simulated skid.
#include <gtest/gtest.h>

#include <QFile>
#include <chrono>
#include <cstring>
#include <set>
#include <thread>

#include "plc/ChannelSetup.h"
#include "plc/Link.h"
#include "plc/SimulatedSkidDriver.h"
#include "tests/support/FakePlc.h"
#include "tests/support/TestEnvironment.h"

namespace {

// LinkExit after each test closes whatever a test left open, so handles and driver state do not
// carry into the next test.
class LibraryTest : public ::testing::Test {
  protected:
    void SetUp() override { testenv::ClearConfig(); }
    void TearDown() override { LinkExit(); }
};

TEST_F(LibraryTest, CallsOnUnknownOrClosedHandlesReturnCodes) {
    int32_t regs[4] = {};
    char flags[5] = {};
    LinkClock clock;
    // 0, an arbitrary number and the largest value are all handles that were never issued.
    for (LinkHandle handle : {0u, 77u, 0xFFFFFFFFu}) {
        EXPECT_EQ(LinkReadRegisters(handle, 'R', 100, 4, regs), LINK_ERR_BAD_HANDLE);
        EXPECT_EQ(LinkWriteRegisters(handle, 'R', 100, 4, regs), LINK_ERR_BAD_HANDLE);
        EXPECT_EQ(LinkReadFlags(handle, 'F', 100, 4, flags), LINK_ERR_BAD_HANDLE);
        EXPECT_EQ(LinkWriteFlag(handle, 'F', 600, 1, "1"), LINK_ERR_BAD_HANDLE);
        EXPECT_EQ(LinkRun(handle, 0), LINK_ERR_BAD_HANDLE);
        EXPECT_EQ(LinkStop(handle, 0), LINK_ERR_BAD_HANDLE);
        EXPECT_EQ(LinkRestart(handle, 0, 0), LINK_ERR_BAD_HANDLE);
        EXPECT_EQ(LinkClear(handle, 'R'), LINK_ERR_BAD_HANDLE);
        EXPECT_EQ(LinkReadClock(handle, &clock), LINK_ERR_BAD_HANDLE);
        EXPECT_EQ(LinkDisconnect(handle, 0, nullptr), LINK_ERR_BAD_HANDLE);
        LinkSetup setup{};
        // IsOpen is set first to show that a failed state query writes 0 into it.
        setup.IsOpen = 1;
        EXPECT_NE(LinkOpenState(handle, &setup), LINK_OK);
        EXPECT_EQ(setup.IsOpen, 0u);
    }

    // A handle that was valid once is refused after the disconnect.
    LinkSetup setup{};
    LinkHandle handle = 0;
    // A zeroed setup connects to the built-in skid.
    ASSERT_EQ(LinkConnect(&handle, &setup, 0, nullptr), LINK_OK);
    EXPECT_EQ(setup.IsOpen, 1u);
    ASSERT_EQ(LinkDisconnect(handle, 0, nullptr), LINK_OK);
    // A handle disconnected by the caller is unknown, not merely closed.
    EXPECT_EQ(LinkReadRegisters(handle, 'R', 10, 1, regs), LINK_ERR_BAD_HANDLE);
    EXPECT_NE(LinkOpenState(handle, &setup), LINK_OK);
    EXPECT_EQ(setup.IsOpen, 0u);
}

TEST_F(LibraryTest, BadArgumentsAreRefusedBeforeTheLink) {
    // The fake is in place only to record calls; its empty call list shows that every refusal
    // below happened before any request went out.
    fake::FakePlc plc;
    LinkSetup setup{};
    LinkHandle h = 0;
    ASSERT_EQ(LinkConnect(&h, &setup, 0, nullptr), LINK_OK);
    int32_t regs[64] = {};
    char flags[300] = {};
    // The media letter must fit the call: 'F' for flags, 'R' for registers.
    EXPECT_EQ(LinkReadRegisters(h, 'F', 100, 1, regs), LINK_ERR_BAD_MEDIA);
    EXPECT_EQ(LinkReadFlags(h, 'R', 100, 1, flags), LINK_ERR_BAD_MEDIA);
    EXPECT_EQ(LinkReadRegisters(h, 'R', 100, 0, regs), LINK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LinkReadRegisters(h, 'R', 100, 61, regs), LINK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LinkReadRegisters(h, 'R', 100, 1, nullptr), LINK_ERR_BAD_ARGUMENT);
    // A negative address is an address error, not an argument error.
    EXPECT_EQ(LinkReadRegisters(h, 'R', -1, 1, regs), LINK_ERR_ADDRESS);
    // Flag values are only the characters '0' and '1'.
    EXPECT_EQ(LinkWriteFlag(h, 'F', 600, 1, "x"), LINK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LinkRestart(h, 0, 2), LINK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LinkClear(h, 'Z'), LINK_ERR_BAD_MEDIA);
    EXPECT_TRUE(plc.calls.empty());

    // The largest blocks one request carries go through whole; one more is refused.
    const struct {
        bool registers;
        int32_t count;
        LinkResult result;
    } sizes[] = {{true, 60, LINK_OK},
                 {true, 61, LINK_ERR_BAD_ARGUMENT},
                 {false, 256, LINK_OK},
                 {false, 257, LINK_ERR_BAD_ARGUMENT}};
    for (const auto& c : sizes) {
        SCOPED_TRACE(c.count);
        plc.clearCalls();
        const LinkResult got = c.registers ? LinkReadRegisters(h, 'R', 100, c.count, regs)
                                           : LinkReadFlags(h, 'F', 0, c.count, flags);
        EXPECT_EQ(got, c.result);
        // A block within the limit is sent as exactly one request.
        EXPECT_EQ(plc.calls.size(), c.result == LINK_OK ? 1u : 0u);
        if (c.registers) {
            EXPECT_EQ(LinkWriteRegisters(h, 'R', 100, c.count, regs), c.result);
        } else {
            // Fills the block with valid '0' characters, so only the count decides the write's
            // result.
            std::memset(flags, '0', static_cast<size_t>(c.count));
            EXPECT_EQ(LinkWriteFlag(h, 'F', 0, c.count, flags), c.result);
        }
    }

    char name[8];
    // A zero-length buffer is refused, since there is no room even for the terminator.
    EXPECT_EQ(LinkPortName(&setup, name, 0), LINK_ERR_BAD_ARGUMENT);
    EXPECT_EQ(LinkPortName(&setup, name, sizeof name), LINK_OK);
    // "Built-in skid" in 8 bytes: 7 characters and the terminating zero.
    EXPECT_STREQ(name, "Built-i");  // cut to the buffer, still terminated
}

TEST_F(LibraryTest, FlagReadsAreTerminatedAndEveryCodeHasItsOwnText) {
    fake::FakePlc plc;
    fake::SetFlags(plc, 610, "10110");
    LinkSetup setup{};
    LinkHandle h = 0;
    ASSERT_EQ(LinkConnect(&h, &setup, 0, nullptr), LINK_OK);
    char buffer[6];
    // Filling the buffer with 'x' means STREQ can pass only if the read wrote a terminator after
    // the five flags.
    std::memset(buffer, 'x', sizeof buffer);
    ASSERT_EQ(LinkReadFlags(h, 'F', 610, 5, buffer), LINK_OK);
    EXPECT_STREQ(buffer, "10110");

    const LinkResult codes[] = {LINK_OK,
                                LINK_ERR_BAD_HANDLE,
                                LINK_ERR_NOT_OPEN,
                                LINK_ERR_ALREADY_OPEN,
                                LINK_ERR_BAD_ARGUMENT,
                                LINK_ERR_BAD_MEDIA,
                                LINK_ERR_ADDRESS,
                                LINK_ERR_NO_DRIVER,
                                LINK_ERR_SETUP_NOT_FOUND,
                                LINK_ERR_SETUP_DAMAGED,
                                LINK_ERR_SETUP_WRITE,
                                LINK_ERR_CONNECT,
                                LINK_ERR_TIMEOUT,
                                LINK_ERR_LINK_LOST,
                                LINK_ERR_BAD_REPLY,
                                LINK_ERR_NOT_SUPPORTED,
                                LINK_ERR_PLC_BUSY,
                                LINK_ERR_MB_ILLEGAL_FUNCTION,
                                LINK_ERR_MB_ILLEGAL_ADDRESS,
                                LINK_ERR_MB_ILLEGAL_VALUE,
                                LINK_ERR_MB_DEVICE_FAILURE,
                                LINK_ERR_MB_EXCEPTION,
                                LINK_ERR_MB_ACKNOWLEDGE,
                                LINK_ERR_MB_DEVICE_BUSY,
                                LINK_ERR_MB_PARITY,
                                LINK_ERR_MB_GATEWAY_PATH,
                                LINK_ERR_MB_GATEWAY_TARGET,
                                LINK_ERR_INTERNAL};
    // 28 codes should give 28 different texts; any shared text would shrink the set.
    std::set<std::string> texts;
    for (LinkResult code : codes) texts.insert(LinkMessage(code));
    EXPECT_EQ(texts.size(), std::size(codes));
    // An unknown code gets a text of its own, different from all of them.
    EXPECT_EQ(texts.count(LinkMessage(12345)), 0u);
}

TEST_F(LibraryTest, LinkThatClosesItselfReadsAsClosed) {
    fake::FakePlc plc;
    LinkSetup setup{};
    LinkHandle h = 0;
    ASSERT_EQ(LinkConnect(&h, &setup, 0, nullptr), LINK_OK);
    // The link goes away under the open handle.
    plc.dropLink();
    int32_t value = 0;
    // The handle is still known, so calls report a closed link rather than a bad handle.
    EXPECT_EQ(LinkReadRegisters(h, 'R', 10, 1, &value), LINK_ERR_NOT_OPEN);
    EXPECT_EQ(LinkOpenState(h, &setup), LINK_ERR_NOT_OPEN);
    EXPECT_EQ(setup.IsOpen, 0u);
    LinkHandle again = h;
    // Reconnecting through the same variable overwrites it with a fresh handle.
    EXPECT_EQ(LinkConnect(&again, &setup, 0, nullptr), LINK_OK);
    EXPECT_NE(again, h);  // a new handle; the old one is never valid again
}

TEST_F(LibraryTest, ALinkThatClosesItselfTellsWhy) {
    fake::FakePlc plc;
    LinkSetup setup{};
    LinkHandle h = 0;
    ASSERT_EQ(LinkConnect(&h, &setup, 0, nullptr), LINK_OK);
    EXPECT_EQ(LinkCloseReason(h), LINK_OK);
    int32_t value = 0;
    // A Modbus exception is an answer from the PLC, so the link stays open and no close reason is
    // recorded.
    plc.fail("RdRTC", 100, LINK_ERR_MB_ILLEGAL_ADDRESS);  // an exception keeps it open
    EXPECT_EQ(LinkReadRegisters(h, 'R', 100, 1, &value), LINK_ERR_MB_ILLEGAL_ADDRESS);
    EXPECT_EQ(LinkCloseReason(h), LINK_OK);
    // From here on, the injected failure also closes the link.
    plc.failureClosesLink = true;
    plc.fail("RdRTC", 100, LINK_ERR_TIMEOUT);
    // The failing call reports its own cause; only later calls see the closed link.
    EXPECT_EQ(LinkReadRegisters(h, 'R', 100, 1, &value), LINK_ERR_TIMEOUT);
    EXPECT_EQ(LinkReadRegisters(h, 'R', 100, 1, &value), LINK_ERR_NOT_OPEN);
    EXPECT_EQ(LinkOpenState(h, &setup), LINK_ERR_NOT_OPEN);  // forgets the link...
    EXPECT_EQ(LinkCloseReason(h), LINK_ERR_TIMEOUT);         // ...but not why it closed

    LinkHandle dropped = 0;
    ASSERT_EQ(LinkConnect(&dropped, &setup, 0, nullptr), LINK_OK);
    plc.dropLink();  // no call saw it go
    // Even with no call to notice the drop, the close reason reports the lost link.
    EXPECT_EQ(LinkCloseReason(dropped), LINK_ERR_LINK_LOST);
    LinkDisconnect(dropped, 0, nullptr);
    // After the caller's disconnect, the handle is forgotten and so is the reason.
    EXPECT_EQ(LinkCloseReason(dropped), LINK_OK);
}

TEST_F(LibraryTest, RunStateOfTheBuiltInSkidAndOfALinkThatCannotTell) {
    LinkSetup setup{};
    LinkHandle h = 0;
    ASSERT_EQ(LinkConnect(&h, &setup, 0, nullptr), LINK_OK);
    int32_t running = -1;
    ASSERT_EQ(LinkRun(h, 0), LINK_OK);
    // The built-in skid reports 1 after run and 0 after stop.
    EXPECT_EQ(LinkRunState(h, &running), LINK_OK);
    EXPECT_EQ(running, 1);
    ASSERT_EQ(LinkStop(h, 0), LINK_OK);
    EXPECT_EQ(LinkRunState(h, &running), LINK_OK);
    EXPECT_EQ(running, 0);
    ASSERT_EQ(LinkRun(h, 0), LINK_OK);
    EXPECT_EQ(LinkRunState(h, nullptr), LINK_ERR_BAD_ARGUMENT);
    // An unknown handle is refused, as with every other call.
    EXPECT_EQ(LinkRunState(9999, &running), LINK_ERR_BAD_HANDLE);
    LinkDisconnect(h, 0, nullptr);
}

TEST_F(LibraryTest, SetupFileRoundTripAndDamage) {
    LinkSetup written{};
    written.Driver = LINK_DRIVER_MODBUS_TCP;
    plc::SetTextField(written.Host, sizeof written.Host, "10.1.2.3");
    written.TcpPort = 1502;
    written.UnitId = 7;
    written.Poll5Seconds = 1;
    written.TimeoutMs = 750;
    written.AutoReconnect = LINK_RECONNECT_OFF;
    written.RunState = LINK_RUNSTATE_COMMAND;
    // Every field is set to a non-default value, so the read-back proves each one survives.
    ASSERT_EQ(LinkWriteSetup("Toravel.ini", "GoOnline", &written), LINK_OK);
    LinkSetup read{};
    ASSERT_EQ(LinkReadSetup("Toravel.ini", "GoOnline", &read), LINK_OK);
    EXPECT_EQ(read.Driver, written.Driver);
    EXPECT_STREQ(read.Host, "10.1.2.3");
    EXPECT_EQ(read.TcpPort, 1502u);
    EXPECT_EQ(read.UnitId, 7u);
    EXPECT_EQ(read.Poll5Seconds, 1u);
    EXPECT_EQ(read.TimeoutMs, 750u);
    EXPECT_EQ(read.AutoReconnect, static_cast<uint32_t>(LINK_RECONNECT_OFF));
    EXPECT_EQ(read.RunState, static_cast<uint32_t>(LINK_RUNSTATE_COMMAND));
    EXPECT_FALSE(plc::AutoReconnectOn(read));
    // The default is resolved per driver: on for Modbus.
    read.AutoReconnect = LINK_RECONNECT_DEFAULT;  // Modbus retries unless told otherwise
    EXPECT_TRUE(plc::AutoReconnectOn(read));

    // Another setup name is not in the file: the file is there, so this is no missing file
    // but one that cannot serve that setup; the record holds defaults.
    std::string problem;
    // ReadSetupFile also reports why the file cannot serve the request, here the missing section.
    EXPECT_EQ(plc::ReadSetupFile("Toravel.ini", "Other", &read, &problem), LINK_ERR_SETUP_DAMAGED);
    EXPECT_EQ(problem, "it has no section [Other]");
    EXPECT_EQ(read.Driver, static_cast<uint32_t>(LINK_DRIVER_SIMULATED));

    // Each damaged content below replaces the whole file.
    const QString path = QString::fromStdString(plc::SetupFilePath("Toravel.ini"));
    for (const char* damage : {"[GoOnline]\nDriver=Teleport\n", "[GoOnline]\nPort=abc\n",
                               "[GoOnline]\nDriver=ModbusTCP\nHost=\n",
                               "[GoOnline]\nDriver=ModbusRTU\nDevice=/dev/x\nParity=Q\n",
                               "[GoOnline]\nAutoReconnect=3\n", "[GoOnline]\nRunState=3\n",
                               "\x01\x02\xff garbage \n[[["}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damage);
        file.close();
        // 99 is not a driver, so the check afterwards proves the failed read reset the record to
        // the default.
        read.Driver = 99;
        const LinkResult result = LinkReadSetup("Toravel.ini", "GoOnline", &read);
        // Unreadable content may count as no setup at all, so either code is accepted.
        EXPECT_TRUE(result == LINK_ERR_SETUP_DAMAGED || result == LINK_ERR_SETUP_NOT_FOUND)
            << damage;
        EXPECT_EQ(read.Driver, static_cast<uint32_t>(LINK_DRIVER_SIMULATED)) << damage;
    }
    QFile::remove(path);
    // With the file gone, the read reports it as not found.
    EXPECT_EQ(LinkReadSetup("Toravel.ini", "GoOnline", &read), LINK_ERR_SETUP_NOT_FOUND);
}

// The limits a setup must keep, at their edges: what the dialog offers is what the file
// may hold.
TEST_F(LibraryTest, SetupLimitsAtTheirEdges) {
    // Timeouts from 50 to 60000 ms and unit ids from 1 to 247 are accepted; 0 stands for the
    // default in both.
    const struct {
        uint32_t timeoutMs, unitId;
        bool usable;
    } cases[] = {
        {0, 0, true},  // both at their defaults
        {50, 1, true},     {60000, 247, true}, {49, 1, false},
        {60001, 1, false}, {1000, 248, false}, {1000, 255, false},
    };
    for (const auto& c : cases) {
        LinkSetup s = plc::TcpSetup("10.0.0.7", 502, c.timeoutMs);
        s.UnitId = c.unitId;
        // CheckSetup returns an empty string for a usable setup and a description otherwise, which
        // is printed on failure.
        EXPECT_EQ(plc::CheckSetup(s).empty(), c.usable)
            << c.timeoutMs << " ms, unit " << c.unitId << ": " << plc::CheckSetup(s);
    }
}

TEST_F(LibraryTest, PortAndBaudrateNamesPerDriver) {
    LinkSetup s{};
    EXPECT_EQ(plc::PortName(s), "Built-in skid");
    EXPECT_EQ(plc::BaudrateName(s), "-");
    s.Driver = LINK_DRIVER_MODBUS_TCP;
    plc::SetTextField(s.Host, sizeof s.Host, "127.0.0.1");
    // With no port set, the name shows 502.
    EXPECT_EQ(plc::PortName(s), "TCP 127.0.0.1:502");
    s.Driver = LINK_DRIVER_MODBUS_RTU;
    plc::SetTextField(s.Device, sizeof s.Device, "/dev/ttyUSB0");
    s.Baudrate = 38400;
    s.Parity = 'N';
    s.StopBits = 2;
    // The name is device, 8 data bits, parity letter and stop bits.
    EXPECT_EQ(plc::PortName(s), "/dev/ttyUSB0 8N2");
    EXPECT_EQ(plc::BaudrateName(s), "38400");
}

TEST_F(LibraryTest, BuiltInSkidAnswersEveryCommand) {
    LinkSetup setup{};
    LinkHandle h = 0;
    ASSERT_EQ(LinkConnect(&h, &setup, 0, nullptr), LINK_OK);
    int32_t skid = 0;
    ASSERT_EQ(LinkReadRegisters(h, 'R', 10, 1, &skid), LINK_OK);
    // Register 10 holds the skid's number, which is positive.
    EXPECT_GT(skid, 0);

    // A negative value and one beyond 16 bits show that registers keep full 32-bit values.
    const int32_t values[3] = {-5, 0, 70000};
    ASSERT_EQ(LinkWriteRegisters(h, 'R', 3000, 3, values), LINK_OK);
    int32_t back[3] = {};
    ASSERT_EQ(LinkReadRegisters(h, 'R', 3000, 3, back), LINK_OK);
    EXPECT_EQ(std::vector<int32_t>(back, back + 3), std::vector<int32_t>(values, values + 3));
    // The block 4090 to 4099 runs past the skid's registers, so the whole read is refused.
    EXPECT_EQ(LinkReadRegisters(h, 'R', 4090, 10, back), LINK_ERR_ADDRESS);

    ASSERT_EQ(LinkWriteFlag(h, 'F', 5000, 1, "1"), LINK_OK);
    char flag[2] = {};
    ASSERT_EQ(LinkReadFlags(h, 'F', 5000, 1, flag), LINK_OK);
    EXPECT_STREQ(flag, "1");

    EXPECT_EQ(LinkStop(h, 0), LINK_OK);
    EXPECT_FALSE(plc::BuiltInSkid().isRunning());
    EXPECT_EQ(LinkRun(h, 0), LINK_OK);
    EXPECT_TRUE(plc::BuiltInSkid().isRunning());
    EXPECT_EQ(LinkRestart(h, 0, 1), LINK_OK);

    // 28 February 2031 is valid; 30 February below is refused.
    LinkClock set{2031, 2, 28, 23, 59, 30};
    ASSERT_EQ(LinkWriteClock(h, &set), LINK_OK);
    LinkClock now;
    ASSERT_EQ(LinkReadClock(h, &now), LINK_OK);
    EXPECT_EQ(now.year, 2031);
    EXPECT_EQ(now.month, set.month);
    LinkClock bad{2031, 2, 30, 0, 0, 0};
    EXPECT_EQ(LinkWriteClock(h, &bad), LINK_ERR_BAD_ARGUMENT);

    // Clearing 'F' resets the flag written earlier to 0.
    EXPECT_EQ(LinkClear(h, 'F'), LINK_OK);
    ASSERT_EQ(LinkReadFlags(h, 'F', 5000, 1, flag), LINK_OK);
    EXPECT_STREQ(flag, "0");
    // With mode 0 the restart is cold; the earlier restart used mode 1.
    EXPECT_EQ(LinkRestart(h, 0, 0), LINK_OK);  // cold restart puts the skid number back
    ASSERT_EQ(LinkReadRegisters(h, 'R', 10, 1, &skid), LINK_OK);
    EXPECT_GT(skid, 0);

    // Unloading the driver closes its open link, so the handle reads as not open.
    EXPECT_EQ(LinkUnloadDriver(1), LINK_OK);
    EXPECT_EQ(LinkOpenState(h, &setup), LINK_ERR_NOT_OPEN);
}

}  // namespace
