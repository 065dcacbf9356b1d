// The communication library on its own: handles, argument checks, the setup file and the
// built-in simulated skid.
#include <gtest/gtest.h>

#include <QFile>
#include <cstring>
#include <set>

#include "plc/ChannelSetup.h"
#include "plc/Pcd.h"
#include "plc/SimulatedSkidDriver.h"
#include "tests/support/FakePlc.h"
#include "tests/support/TestEnvironment.h"

namespace {

class LibraryTest : public ::testing::Test {
  protected:
    void SetUp() override { testenv::ClearConfig(); }
    void TearDown() override { PcdExitInterface(); }
};

TEST_F(LibraryTest, CallsOnUnknownOrClosedHandlesReturnCodes) {
    int32_t regs[4] = {};
    char flags[5] = {};
    PcdClock clock;
    for (PcdHandle handle : {0u, 77u, 0xFFFFFFFFu}) {
        EXPECT_EQ(PcdRdRTC(handle, 'R', 100, 4, regs), PCD_ERR_BAD_HANDLE);
        EXPECT_EQ(PcdWrRTC(handle, 'R', 100, 4, regs), PCD_ERR_BAD_HANDLE);
        EXPECT_EQ(PcdRdIOF(handle, 'F', 100, 4, flags), PCD_ERR_BAD_HANDLE);
        EXPECT_EQ(PcdWrOF(handle, 'F', 600, 1, "1"), PCD_ERR_BAD_HANDLE);
        EXPECT_EQ(PcdRun(handle, 0), PCD_ERR_BAD_HANDLE);
        EXPECT_EQ(PcdStop(handle, 0), PCD_ERR_BAD_HANDLE);
        EXPECT_EQ(PcdRestart(handle, 0, 0), PCD_ERR_BAD_HANDLE);
        EXPECT_EQ(PcdClear(handle, 'R'), PCD_ERR_BAD_HANDLE);
        EXPECT_EQ(PcdRdClock(handle, &clock), PCD_ERR_BAD_HANDLE);
        EXPECT_EQ(PcdDisconnectChannel(handle, 0, nullptr), PCD_ERR_BAD_HANDLE);
        PcdChanSetup setup{};
        setup.IsOpen = 1;
        EXPECT_NE(PcdGetOpenData(handle, &setup), PCD_OK);
        EXPECT_EQ(setup.IsOpen, 0u);
    }

    // A handle that was valid once is refused after the disconnect.
    PcdChanSetup setup{};
    PcdHandle handle = 0;
    ASSERT_EQ(PcdConnectChannel(&handle, &setup, 0, nullptr), PCD_OK);
    EXPECT_EQ(setup.IsOpen, 1u);
    ASSERT_EQ(PcdDisconnectChannel(handle, 0, nullptr), PCD_OK);
    EXPECT_EQ(PcdRdRTC(handle, 'R', 10, 1, regs), PCD_ERR_BAD_HANDLE);
    EXPECT_NE(PcdGetOpenData(handle, &setup), PCD_OK);
    EXPECT_EQ(setup.IsOpen, 0u);
}

TEST_F(LibraryTest, BadArgumentsAreRefusedBeforeTheLink) {
    fake::FakePlc plc;
    PcdChanSetup setup{};
    PcdHandle h = 0;
    ASSERT_EQ(PcdConnectChannel(&h, &setup, 0, nullptr), PCD_OK);
    int32_t regs[64] = {};
    char flags[300] = {};
    EXPECT_EQ(PcdRdRTC(h, 'F', 100, 1, regs), PCD_ERR_BAD_MEDIA);
    EXPECT_EQ(PcdRdIOF(h, 'R', 100, 1, flags), PCD_ERR_BAD_MEDIA);
    EXPECT_EQ(PcdRdRTC(h, 'R', 100, 0, regs), PCD_ERR_BAD_ARGUMENT);
    EXPECT_EQ(PcdRdRTC(h, 'R', 100, 61, regs), PCD_ERR_BAD_ARGUMENT);
    EXPECT_EQ(PcdRdRTC(h, 'R', 100, 1, nullptr), PCD_ERR_BAD_ARGUMENT);
    EXPECT_EQ(PcdRdRTC(h, 'R', -1, 1, regs), PCD_ERR_ADDRESS);
    EXPECT_EQ(PcdWrOF(h, 'F', 600, 1, "x"), PCD_ERR_BAD_ARGUMENT);
    EXPECT_EQ(PcdRestart(h, 0, 2), PCD_ERR_BAD_ARGUMENT);
    EXPECT_EQ(PcdClear(h, 'Z'), PCD_ERR_BAD_MEDIA);
    EXPECT_TRUE(plc.calls.empty());

    char name[8];
    EXPECT_EQ(PcdGetPortName(&setup, name, 0), PCD_ERR_BAD_ARGUMENT);
    EXPECT_EQ(PcdGetPortName(&setup, name, sizeof name), PCD_OK);
    EXPECT_STREQ(name, "Built-i");  // cut to the buffer, still terminated
}

TEST_F(LibraryTest, FlagReadsAreTerminatedAndEveryCodeHasItsOwnText) {
    fake::FakePlc plc;
    fake::SetFlags(plc, 610, "10110");
    PcdChanSetup setup{};
    PcdHandle h = 0;
    ASSERT_EQ(PcdConnectChannel(&h, &setup, 0, nullptr), PCD_OK);
    char buffer[6];
    std::memset(buffer, 'x', sizeof buffer);
    ASSERT_EQ(PcdRdIOF(h, 'F', 610, 5, buffer), PCD_OK);
    EXPECT_STREQ(buffer, "10110");

    const PcdResult codes[] = {PCD_OK,
                               PCD_ERR_BAD_HANDLE,
                               PCD_ERR_NOT_OPEN,
                               PCD_ERR_ALREADY_OPEN,
                               PCD_ERR_BAD_ARGUMENT,
                               PCD_ERR_BAD_MEDIA,
                               PCD_ERR_ADDRESS,
                               PCD_ERR_NO_DRIVER,
                               PCD_ERR_SETUP_NOT_FOUND,
                               PCD_ERR_SETUP_DAMAGED,
                               PCD_ERR_SETUP_WRITE,
                               PCD_ERR_CONNECT,
                               PCD_ERR_TIMEOUT,
                               PCD_ERR_LINK_LOST,
                               PCD_ERR_BAD_REPLY,
                               PCD_ERR_NOT_SUPPORTED,
                               PCD_ERR_PLC_BUSY,
                               PCD_ERR_MB_ILLEGAL_FUNCTION,
                               PCD_ERR_MB_ILLEGAL_ADDRESS,
                               PCD_ERR_MB_ILLEGAL_VALUE,
                               PCD_ERR_MB_DEVICE_FAILURE,
                               PCD_ERR_MB_EXCEPTION,
                               PCD_ERR_INTERNAL};
    std::set<std::string> texts;
    for (PcdResult code : codes) texts.insert(PcdMessage(code));
    EXPECT_EQ(texts.size(), std::size(codes));
    EXPECT_EQ(texts.count(PcdMessage(12345)), 0u);
}

TEST_F(LibraryTest, LinkThatClosesItselfReadsAsClosed) {
    fake::FakePlc plc;
    PcdChanSetup setup{};
    PcdHandle h = 0;
    ASSERT_EQ(PcdConnectChannel(&h, &setup, 0, nullptr), PCD_OK);
    plc.dropLink();
    int32_t value = 0;
    EXPECT_EQ(PcdRdRTC(h, 'R', 10, 1, &value), PCD_ERR_NOT_OPEN);
    EXPECT_EQ(PcdGetOpenData(h, &setup), PCD_ERR_NOT_OPEN);
    EXPECT_EQ(setup.IsOpen, 0u);
    PcdHandle again = h;
    EXPECT_EQ(PcdConnectChannel(&again, &setup, 0, nullptr), PCD_OK);
    EXPECT_NE(again, h);  // a new handle; the old one is never valid again
}

TEST_F(LibraryTest, SetupFileRoundTripAndDamage) {
    PcdChanSetup written{};
    written.Driver = PCD_DRIVER_MODBUS_TCP;
    plc::SetTextField(written.Host, sizeof written.Host, "10.1.2.3");
    written.TcpPort = 1502;
    written.UnitId = 7;
    written.Poll5Seconds = 1;
    written.TimeoutMs = 750;
    ASSERT_EQ(PcdWrChanSetupToIni("Toravel.ini", "GoOnline", &written), PCD_OK);
    PcdChanSetup read{};
    ASSERT_EQ(PcdRdChanSetupFromIni("Toravel.ini", "GoOnline", &read), PCD_OK);
    EXPECT_EQ(read.Driver, written.Driver);
    EXPECT_STREQ(read.Host, "10.1.2.3");
    EXPECT_EQ(read.TcpPort, 1502u);
    EXPECT_EQ(read.UnitId, 7u);
    EXPECT_EQ(read.Poll5Seconds, 1u);
    EXPECT_EQ(read.TimeoutMs, 750u);

    // Another setup name in the same file is missing: defaults, with a code.
    EXPECT_EQ(PcdRdChanSetupFromIni("Toravel.ini", "Other", &read), PCD_ERR_SETUP_NOT_FOUND);
    EXPECT_EQ(read.Driver, static_cast<uint32_t>(PCD_DRIVER_SIMULATED));

    const QString path = QString::fromStdString(plc::SetupFilePath("Toravel.ini"));
    for (const char* damage : {"[GoOnline]\nDriver=Teleport\n", "[GoOnline]\nPort=abc\n",
                               "[GoOnline]\nDriver=ModbusTCP\nHost=\n",
                               "[GoOnline]\nDriver=ModbusRTU\nDevice=/dev/x\nParity=Q\n",
                               "\x01\x02\xff garbage \n[[["}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(damage);
        file.close();
        read.Driver = 99;
        const PcdResult result = PcdRdChanSetupFromIni("Toravel.ini", "GoOnline", &read);
        EXPECT_TRUE(result == PCD_ERR_SETUP_DAMAGED || result == PCD_ERR_SETUP_NOT_FOUND) << damage;
        EXPECT_EQ(read.Driver, static_cast<uint32_t>(PCD_DRIVER_SIMULATED)) << damage;
    }
    QFile::remove(path);
    EXPECT_EQ(PcdRdChanSetupFromIni("Toravel.ini", "GoOnline", &read), PCD_ERR_SETUP_NOT_FOUND);
}

TEST_F(LibraryTest, PortAndBaudrateNamesPerDriver) {
    PcdChanSetup s{};
    EXPECT_EQ(plc::PortName(s), "Built-in skid");
    EXPECT_EQ(plc::BaudrateName(s), "-");
    s.Driver = PCD_DRIVER_MODBUS_TCP;
    plc::SetTextField(s.Host, sizeof s.Host, "127.0.0.1");
    EXPECT_EQ(plc::PortName(s), "TCP 127.0.0.1:502");
    s.Driver = PCD_DRIVER_MODBUS_RTU;
    plc::SetTextField(s.Device, sizeof s.Device, "/dev/ttyUSB0");
    s.Baudrate = 38400;
    s.Parity = 'N';
    s.StopBits = 2;
    EXPECT_EQ(plc::PortName(s), "/dev/ttyUSB0 8N2");
    EXPECT_EQ(plc::BaudrateName(s), "38400");
}

TEST_F(LibraryTest, BuiltInSkidAnswersEveryCommand) {
    PcdChanSetup setup{};
    PcdHandle h = 0;
    ASSERT_EQ(PcdConnectChannel(&h, &setup, 0, nullptr), PCD_OK);
    int32_t skid = 0;
    ASSERT_EQ(PcdRdRTC(h, 'R', 10, 1, &skid), PCD_OK);
    EXPECT_GT(skid, 0);

    const int32_t values[3] = {-5, 0, 70000};
    ASSERT_EQ(PcdWrRTC(h, 'R', 3000, 3, values), PCD_OK);
    int32_t back[3] = {};
    ASSERT_EQ(PcdRdRTC(h, 'R', 3000, 3, back), PCD_OK);
    EXPECT_EQ(std::vector<int32_t>(back, back + 3), std::vector<int32_t>(values, values + 3));
    EXPECT_EQ(PcdRdRTC(h, 'R', 4090, 10, back), PCD_ERR_ADDRESS);

    ASSERT_EQ(PcdWrOF(h, 'F', 5000, 1, "1"), PCD_OK);
    char flag[2] = {};
    ASSERT_EQ(PcdRdIOF(h, 'F', 5000, 1, flag), PCD_OK);
    EXPECT_STREQ(flag, "1");

    EXPECT_EQ(PcdStop(h, 0), PCD_OK);
    EXPECT_FALSE(plc::BuiltInSkid().isRunning());
    EXPECT_EQ(PcdRun(h, 0), PCD_OK);
    EXPECT_TRUE(plc::BuiltInSkid().isRunning());
    EXPECT_EQ(PcdRestart(h, 0, 1), PCD_OK);

    PcdClock set{2031, 2, 28, 23, 59, 30};
    ASSERT_EQ(PcdWrClock(h, &set), PCD_OK);
    PcdClock now;
    ASSERT_EQ(PcdRdClock(h, &now), PCD_OK);
    EXPECT_EQ(now.year, 2031);
    EXPECT_EQ(now.month, set.month);
    PcdClock bad{2031, 2, 30, 0, 0, 0};
    EXPECT_EQ(PcdWrClock(h, &bad), PCD_ERR_BAD_ARGUMENT);

    EXPECT_EQ(PcdClear(h, 'F'), PCD_OK);
    ASSERT_EQ(PcdRdIOF(h, 'F', 5000, 1, flag), PCD_OK);
    EXPECT_STREQ(flag, "0");
    EXPECT_EQ(PcdRestart(h, 0, 0), PCD_OK);  // cold restart puts the skid number back
    ASSERT_EQ(PcdRdRTC(h, 'R', 10, 1, &skid), PCD_OK);
    EXPECT_GT(skid, 0);

    EXPECT_EQ(PcdComUnloadDrv(1), PCD_OK);
    EXPECT_EQ(PcdGetOpenData(h, &setup), PCD_ERR_NOT_OPEN);
}

}  // namespace
