// The station's driver over Modbus RTU on pseudo-terminals: against the real toravel-plc
// --rtu on a bridged pair of terminals, and against a responder in the test that serves
// the soft PLC with the same reply function but can damage its answers on purpose.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <filesystem>
#include <thread>

#include "modbus/Crc16.h"
#include "softplc/SoftPlc.h"
#include "softplc/server/ModbusReply.h"
#include "softplc/server/ServerProcess.h"
#include "tests/plc/modbus/LinkFixture.h"

namespace {

using namespace linktest;
using Bytes = std::vector<uint8_t>;

// Sound answers every request properly; BadCrc spoils the reply's CRC; Silent checks requests but
// never answers; OtherUnit answers as the next unit number, so a request to unit 5 comes back as
// if from unit 6.
enum class Mode { Sound, BadCrc, Silent, OtherUnit };

// Serves the soft PLC over one pseudo-terminal: the station opens the slave's device path, while a
// thread reads requests from the master side and writes the replies back to it.
class RtuResponder {
  public:
    explicit RtuResponder(Mode mode) : mode_(mode) {
        char name[64] = {};
        termios raw{};
        cfmakeraw(&raw);
        // If no pseudo-terminal can be opened, master_ stays -1, ok() is false and no thread
        // starts, so the destructor has nothing to join and nothing to close.
        if (openpty(&master_, &slave_, name, &raw, nullptr) != 0) return;
        device_ = name;
        // R10 holds 6 so a test can see it come back through the line.
        plc_.memory().reg(10) = 6;
        thread_ = std::thread([this] { serve(); });
    }
    ~RtuResponder() {
        // The flag is set and the thread joined before the descriptors close, so serve() never
        // polls or writes a closed descriptor; its 20 ms poll timeout bounds how long the join
        // waits.
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
    }
    bool ok() const { return master_ >= 0; }
    const std::string& device() const { return device_; }

  private:
    // Length of a request frame from its first bytes, or 0 while that is not yet known.
    static size_t FrameLength(const Bytes& b) {
        if (b.size() < 2) return 0;
        // Multiple writes (Modbus functions 0x0F and 0x10) carry a byte count at b[6], after unit,
        // function, address and quantity; the frame is those seven bytes, the data and two CRC
        // bytes, so writing 4 registers (8 data bytes) gives 9 + 8 = 17.
        if (b[1] == 0x0F || b[1] == 0x10) return b.size() < 7 ? 0 : 9u + b[6];
        if (b[1] == 0x11) return 4;  // who are you: unit, function, CRC
        // Every other request is unit, function, two address bytes, two quantity bytes and the
        // CRC.
        return 8;
    }

    void serve() {
        Bytes in;
        while (!stop_) {
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, 20) <= 0) continue;
            uint8_t buffer[256];
            const ssize_t n = ::read(master_, buffer, sizeof buffer);
            if (n <= 0) continue;
            // Bytes gather across reads, since one read may hold part of a frame or more than one.
            in.insert(in.end(), buffer, buffer + n);
            // Whole frames are cut off the front one at a time; a partial frame stays in the
            // buffer until the rest arrives.
            for (size_t length = FrameLength(in); length && in.size() >= length;
                 length = FrameLength(in)) {
                const Bytes frame(in.begin(), in.begin() + static_cast<ptrdiff_t>(length));
                in.erase(in.begin(), in.begin() + static_cast<ptrdiff_t>(length));
                answer(frame);
            }
        }
    }

    void answer(const Bytes& frame) {
        // A frame that fails the CRC check gets no answer, so the station is left to wait out its
        // timeout.
        if (modbus::Crc16(frame.data(), frame.size()) != 0) return;  // CRC over all = 0
        if (mode_ == Mode::Silent) return;
        // The PDU handed on is the frame without its unit byte and its two CRC bytes.
        const Bytes pdu = slave_plc_.replyPdu(frame.data() + 1, frame.size() - 3);
        Bytes reply{static_cast<uint8_t>(mode_ == Mode::OtherUnit ? frame[0] + 1 : frame[0])};
        reply.insert(reply.end(), pdu.begin(), pdu.end());
        const uint16_t crc = modbus::Crc16(reply.data(), reply.size());
        // The CRC goes low byte first; in BadCrc mode the high byte's lowest bit is flipped so the
        // station's own check fails.
        reply.push_back(static_cast<uint8_t>(crc & 0xFF));
        reply.push_back(static_cast<uint8_t>((crc >> 8) ^ (mode_ == Mode::BadCrc ? 0x01 : 0)));
        ::write(master_, reply.data(), reply.size());
    }

    Mode mode_;
    int master_ = -1;
    int slave_ = -1;
    std::string device_;
    softplc::SoftPlc plc_;
    // Declared after plc_ so that plc_ is built first, as this member's initializer refers to it.
    softplc::server::ModbusSlave slave_plc_{plc_, softplc::server::ServerMap{}};
    std::atomic<bool> stop_{false};
    // Declared last, so the thread started in the constructor body finds every other member
    // already built.
    std::thread thread_;
};

// 115200 baud, even parity, 8 data bits, one stop bit and unit 5 match the arguments toravel-plc
// is started with below; the 300 ms timeout keeps the Silent case short.
LinkSetup RtuSetup(const std::string& device) {
    LinkSetup s;
    std::memset(&s, 0, sizeof s);
    s.Driver = LINK_DRIVER_MODBUS_RTU;
    plc::SetTextField(s.Device, sizeof s.Device, device);
    s.Baudrate = 115200;
    s.Parity = 'E';
    s.DataBits = 8;
    s.StopBits = 1;
    s.UnitId = 5;
    s.TimeoutMs = 300;
    return s;
}

class RtuTest : public ::testing::Test {
  protected:
    void SetUp() override { plc::RegisterModbusDrivers(); }
};

TEST_F(RtuTest, ReadsWritesAndCommandsOverTheSerialLine) {
    RtuResponder responder(Mode::Sound);
    if (!responder.ok()) GTEST_SKIP() << "no pseudo-terminals here";
    LinkSetup setup = RtuSetup(responder.device());
    LinkHandle handle = 0;
    ASSERT_EQ(LinkConnect(&handle, &setup, 0, nullptr), LINK_OK);
    int32_t r10[1] = {};
    ASSERT_EQ(LinkReadRegisters(handle, 'R', 10, 1, r10), LINK_OK);
    EXPECT_EQ(r10[0], 6);
    ExpectRoundTrips(handle);
    LinkDisconnect(handle, 0, nullptr);
}

// Each kind of damaged reply fails the read and leaves the channel closed rather than open for the
// next request.
TEST_F(RtuTest, AFaultyLineClosesTheChannel) {
    const struct {
        Mode mode;
        LinkResult result;
    } cases[] = {{Mode::BadCrc, LINK_ERR_BAD_REPLY},
                 {Mode::Silent, LINK_ERR_TIMEOUT},
                 {Mode::OtherUnit, LINK_ERR_BAD_REPLY}};
    for (const auto& c : cases) {
        SCOPED_TRACE(static_cast<int>(c.mode));
        RtuResponder responder(c.mode);
        // Skipping from inside the loop ends the whole test, not just this case.
        if (!responder.ok()) GTEST_SKIP() << "no pseudo-terminals here";
        LinkSetup setup = RtuSetup(responder.device());
        LinkHandle handle = 0;
        ASSERT_EQ(LinkConnect(&handle, &setup, 0, nullptr), LINK_OK);
        int32_t regs[22];
        EXPECT_EQ(LinkReadRegisters(handle, 'R', 100, 22, regs), c.result);
        EXPECT_FALSE(IsOpen(handle));
        LinkDisconnect(handle, 0, nullptr);
    }
}

// Two pseudo-terminals joined back to back, standing in for a serial cable: toravel-plc
// opens one terminal, the station the other, and a thread copies bytes between the two
// master sides. The test also holds both terminals open, so neither side ever sees a
// hang-up while the server or the station reopens its end.
class PtyCable {
  public:
    // The relay thread starts only when both pairs opened, so ok() tells whether both ends exist.
    PtyCable() {
        termios raw{};
        cfmakeraw(&raw);
        for (End& end : ends_) {
            char name[64] = {};
            if (openpty(&end.master, &end.slave, name, &raw, nullptr) != 0) return;
            end.device = name;
        }
        thread_ = std::thread([this] { relay(); });
    }
    ~PtyCable() {
        stop_ = true;
        if (thread_.joinable()) thread_.join();
        for (End& end : ends_) {
            if (end.master >= 0) ::close(end.master);
            if (end.slave >= 0) ::close(end.slave);
        }
    }
    bool ok() const { return thread_.joinable(); }
    const std::string& plcDevice() const { return ends_[0].device; }
    const std::string& stationDevice() const { return ends_[1].device; }

  private:
    struct End {
        int master = -1;
        int slave = -1;
        std::string device;
    };

    void relay() {
        while (!stop_) {
            pollfd p[2] = {{ends_[0].master, POLLIN, 0}, {ends_[1].master, POLLIN, 0}};
            if (::poll(p, 2, 20) <= 0) continue;
            for (int i = 0; i < 2; ++i) {
                if (!(p[i].revents & POLLIN)) continue;
                uint8_t buffer[256];
                const ssize_t n = ::read(ends_[i].master, buffer, sizeof buffer);
                // Writes until the whole chunk has reached the other master; EINTR and EAGAIN
                // retry, and any other error drops the rest of the chunk.
                for (ssize_t done = 0; n > 0 && done < n;) {
                    const ssize_t w =
                        ::write(ends_[1 - i].master, buffer + done, static_cast<size_t>(n - done));
                    if (w < 0 && errno != EINTR && errno != EAGAIN) break;
                    if (w > 0) done += w;
                }
            }
        }
    }

    End ends_[2];
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

class ToravelPlcRtuTest : public ::testing::Test {
  protected:
    void SetUp() override {
        plc::RegisterModbusDrivers();
        // A skip here leaves dir empty, which TearDown checks before removing anything.
        if (!cable.ok()) GTEST_SKIP() << "no pseudo-terminals here";
        // mkdtemp rewrites the template in place, so it must be a writable array and not a string
        // literal.
        char name[] = "/tmp/toravel-rtu-test-XXXXXX";
        dir = ::mkdtemp(name);
        startServer();
    }
    void TearDown() override {
        if (handle) LinkDisconnect(handle, 0, nullptr);
        server.kill();
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    void startServer() {
        std::string error;
        // The state file in the temporary directory is what carries the settings across the
        // restart in SettingsSurviveARestartAndTheServerStopsCleanly.
        ASSERT_TRUE(server.startSerial(
            cable.plcDevice(),
            {"--baud", "115200", "--parity", "E", "--unit", "5", "--state", dir + "/plc.state"},
            &error))
            << error;
    }
    // Unit 5 is the one the server answers; any other unit tests the silence toward foreign units.
    void connect(uint8_t unit = 5) {
        LinkSetup setup = RtuSetup(cable.stationDevice());
        setup.UnitId = unit;
        ASSERT_EQ(LinkConnect(&handle, &setup, 0, nullptr), LINK_OK);
    }

    PtyCable cable;
    std::string dir;
    softplc::server::ServerProcess server;
    LinkHandle handle = 0;
};

TEST_F(ToravelPlcRtuTest, TheStationWorksTheSkidOverTheSerialLine) {
    EXPECT_EQ(server.readyLine(),
              "toravel-plc serving unit 5 on " + cable.plcDevice() + " at 115200 8E1");
    connect();
    ExpectRoundTrips(handle);
    // Two flags in one write: the coils' multiple write on the serial line.
    ASSERT_EQ(LinkWriteFlag(handle, 'F', 613, 2, "01"), LINK_OK);
    // After ExpectRoundTrips F612 is 1 and F613 is 0; the two-flag write sets F613 to 0 and F614
    // to 1, so F612 to F614 read "101", with the fourth byte for the terminator.
    char flags[4] = {};
    ASSERT_EQ(LinkReadFlags(handle, 'F', 612, 3, flags), LINK_OK);
    EXPECT_STREQ(flags, "101");

    const LinkClock set{2031, 5, 6, 7, 8, 9};
    ASSERT_EQ(LinkWriteClock(handle, &set), LINK_OK);
    LinkClock got;
    ASSERT_EQ(LinkReadClock(handle, &got), LINK_OK);
    // Only the date is compared, since the time runs on between the write and the read.
    EXPECT_EQ(std::make_tuple(got.year, got.month, got.day), std::make_tuple(2031, 5, 6));
}

TEST_F(ToravelPlcRtuTest, SettingsSurviveARestartAndTheServerStopsCleanly) {
    connect();
    const int32_t settings[2] = {4321, -8765};
    ASSERT_EQ(LinkWriteRegisters(handle, 'R', 210, 2, settings), LINK_OK);
    LinkDisconnect(handle, 0, nullptr);
    // Reset so TearDown does not disconnect this handle a second time.
    handle = 0;
    // SIGTERM and an exit status of 0 show the server shuts itself down instead of being killed.
    const int status = server.stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);

    startServer();
    connect();
    int32_t back[2] = {};
    ASSERT_EQ(LinkReadRegisters(handle, 'R', 210, 2, back), LINK_OK);
    EXPECT_EQ(back[0], 4321);
    EXPECT_EQ(back[1], -8765);
}

TEST_F(ToravelPlcRtuTest, AStationAddressingAnotherUnitGetsNoAnswer) {
    connect(6);
    int32_t regs[1];
    // The server ignores frames for another unit, so the read waits out the 300 ms timeout, and
    // the timeout closes the channel.
    EXPECT_EQ(LinkReadRegisters(handle, 'R', 200, 1, regs), LINK_ERR_TIMEOUT);
    EXPECT_FALSE(IsOpen(handle));
    LinkDisconnect(handle, 0, nullptr);
    handle = 0;
    // The other unit's request left nothing behind on the line.
    connect(5);
    EXPECT_EQ(LinkReadRegisters(handle, 'R', 200, 1, regs), LINK_OK);
}

// No responder is needed: the connect fails while opening the device.
TEST_F(RtuTest, AMissingDeviceDoesNotConnect) {
    LinkSetup setup = RtuSetup("/dev/no-such-tty");
    LinkHandle handle = 0;
    EXPECT_EQ(LinkConnect(&handle, &setup, 0, nullptr), LINK_ERR_CONNECT);
}

}  // namespace
