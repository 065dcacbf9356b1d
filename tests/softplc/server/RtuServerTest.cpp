// toravel-plc --rtu as a process on a pseudo-terminal: the test holds the other side of
// the line and writes raw frames, noise and other units' traffic, as a serial bus can
// carry them. Every wait is bounded; "no answer" is shown by the next answer being the
// one to a later request, never by waiting for silence.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "modbus/Crc16.h"
#include "modbus/ModbusFrames.h"
#include "modbus/RtuFramer.h"
#include "softplc/server/ServerProcess.h"

namespace {

using softplc::server::ServerProcess;
using Bytes = std::vector<uint8_t>;

constexpr int kWaitMs = 5000;  // bound of every wait for the server

Bytes Rtu(Bytes frame) {
    return modbus::WithCrc(std::move(frame));
}

Bytes Cat(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// R11 is holding registers 22 and 23.
Bytes ReadR11(uint8_t unit = 1) {
    return Rtu({unit, 0x03, 0x00, 22, 0x00, 2});
}
Bytes WriteR11(int32_t value, uint8_t unit = 1) {
    const auto v = static_cast<uint32_t>(value);
    return Rtu({unit, 0x10, 0x00, 22, 0x00, 2, 4, static_cast<uint8_t>(v >> 24),
                static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                static_cast<uint8_t>(v)});
}
Bytes R11Is(int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    return Rtu({1, 0x03, 4, static_cast<uint8_t>(v >> 24), static_cast<uint8_t>(v >> 16),
                static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v)});
}
const Bytes kWriteEcho = Rtu({1, 0x10, 0x00, 22, 0x00, 2});

class RtuServerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        termios raw{};
        cfmakeraw(&raw);
        char name[64] = {};
        if (openpty(&master_, &slave_, name, &raw, nullptr) != 0) GTEST_SKIP() << "no ptys";
        char dirName[] = "/tmp/toravel-plc-rtu-XXXXXX";
        dir_ = ::mkdtemp(dirName);
        std::string error;
        ASSERT_TRUE(server_.startSerial(name, {"--state", dir_ + "/plc.state"}, &error)) << error;
    }
    void TearDown() override {
        server_.kill();
        if (master_ >= 0) ::close(master_);
        if (slave_ >= 0) ::close(slave_);
        if (!dir_.empty()) std::filesystem::remove_all(dir_);
    }

    void send(const Bytes& bytes) {
        ASSERT_EQ(::write(master_, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
    }
    // The next size bytes from the line, or fewer if they do not come within kWaitMs.
    Bytes receive(size_t size) {
        Bytes got;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
        while (got.size() < size) {
            const int64_t left = std::chrono::duration_cast<std::chrono::milliseconds>(
                                     deadline - std::chrono::steady_clock::now())
                                     .count();
            if (left <= 0) break;
            pollfd p{master_, POLLIN, 0};
            if (::poll(&p, 1, static_cast<int>(left)) <= 0) continue;
            uint8_t buffer[256];
            const ssize_t n = ::read(master_, buffer, std::min(sizeof buffer, size - got.size()));
            if (n > 0) got.insert(got.end(), buffer, buffer + n);
        }
        return got;
    }
    void setR11(int32_t value) {
        send(WriteR11(value));
        ASSERT_EQ(receive(kWriteEcho.size()), kWriteEcho);
    }

    int master_ = -1;
    int slave_ = -1;
    std::string dir_;
    ServerProcess server_;
};

TEST_F(RtuServerTest, OnlyTheSoundRequestsForItsUnitAreAnswered) {
    Bytes badCrc = ReadR11();
    badCrc[6] ^= 0xFF;
    Bytes noise(3000);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 151 + 7);
    const struct {
        const char* what;
        Bytes before;       // sent in one write together with a read of R11
        bool echoedWrite;   // before ends in a sound write of ours, which is answered first
        int32_t expectR11;  // what the read must show
    } cases[] = {
        {"a request with a bad CRC is dropped", Cat({badCrc, WriteR11(99)}), true, 99},
        {"a write for another unit is ignored", WriteR11(-5, 7), false, 1},
        {"a broadcast write is carried out, unanswered", WriteR11(77, 0), false, 77},
        {"a short burst of noise", {0x00, 0xFF, 0x01, 0x03}, false, 1},
        {"a long burst of noise", noise, false, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        setR11(1);
        send(Cat({c.before, ReadR11()}));
        if (c.echoedWrite) {
            EXPECT_EQ(receive(kWriteEcho.size()), kWriteEcho);
        }
        EXPECT_EQ(receive(9), R11Is(c.expectR11));
    }
}

TEST_F(RtuServerTest, SplitAndBackToBackRequestsAreEachAnswered) {
    const Bytes write = WriteR11(0x01020304);
    send(Bytes(write.begin(), write.begin() + 5));
    send(Bytes(write.begin() + 5, write.end()));
    EXPECT_EQ(receive(kWriteEcho.size()), kWriteEcho);

    send(Cat({ReadR11(), WriteR11(-2), ReadR11()}));
    EXPECT_EQ(receive(9), R11Is(0x01020304));
    EXPECT_EQ(receive(kWriteEcho.size()), kWriteEcho);
    EXPECT_EQ(receive(9), R11Is(-2));
}

TEST_F(RtuServerTest, AnUnknownFunctionGetsAnExceptionAfterTheSilence) {
    send(Rtu({1, 0x2B, 0x0E, 0x01, 0x00}));
    EXPECT_EQ(receive(5), Rtu({1, 0xAB, 1}));
    // And the line is in step afterwards.
    setR11(12);
    send(ReadR11());
    EXPECT_EQ(receive(9), R11Is(12));
}

TEST_F(RtuServerTest, AFunctionCodeOf128OrMoreIsIgnored) {
    setR11(13);
    send(Rtu({1, 0x83, 0x00, 22}));
    // After the silence that ends it, the next request is the next one answered.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    send(ReadR11());
    EXPECT_EQ(receive(9), R11Is(13));
}

TEST_F(RtuServerTest, ASettingIsOnDiskWhenItsWriteIsAnswered) {
    // R200 = 400 + n, holding registers 400 and 401; the read of R11 behind it waits too.
    for (uint8_t n = 1; n <= 10; ++n) {
        send(
            Cat({Rtu({1, 0x10, 0x01, 0x90, 0x00, 2, 4, 0, 0, 0x01, static_cast<uint8_t>(0x90 + n)}),
                 ReadR11()}));
        ASSERT_EQ(receive(8), Rtu({1, 0x10, 0x01, 0x90, 0x00, 2}));
        std::ifstream file(dir_ + "/plc.state");
        std::string first;
        std::getline(file, first);
        EXPECT_EQ(first, "R200=" + std::to_string(400 + n));
        EXPECT_EQ(receive(9).size(), 9u);
    }
}

TEST_F(RtuServerTest, StopsCleanlyOnSigterm) {
    setR11(3);
    const int status = server_.stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST_F(RtuServerTest, ReportsWhoItIsAndWhetherItRuns) {
    const auto ask = [&]() {
        send(Rtu({1, 0x11}));
        Bytes reply = receive(3);
        const size_t length = modbus::RtuReplyLength(reply.data(), reply.size());
        if (reply.size() == 3 && length > 3 && length <= modbus::kMaxRtuFrame) {
            const Bytes rest = receive(length - 3);
            reply.insert(reply.end(), rest.begin(), rest.end());
        }
        return modbus::CheckReply(modbus::ReportServerId(), modbus::Transport::Rtu, 0, 1,
                                  reply.data(), reply.size());
    };
    const std::string name = std::string("toravel-plc ") + TORAVEL_PLC_VERSION;
    modbus::ReplyCheck who = ask();
    ASSERT_EQ(who.verdict, modbus::ReplyCheck::Verdict::Answer);
    ASSERT_EQ(who.data.size(), 2 + name.size());
    EXPECT_EQ(who.data[0], 1);
    EXPECT_EQ(who.data[1], 0xFF);
    EXPECT_EQ(std::string(who.data.begin() + 2, who.data.end()), name);
    // Stopped, it says so.
    send(Rtu({1, 0x10, 0xEA, 0x60, 0, 2, 4, 0, 2, 0, 0}));
    EXPECT_EQ(receive(8), Rtu({1, 0x10, 0xEA, 0x60, 0, 2}));
    who = ask();
    ASSERT_EQ(who.verdict, modbus::ReplyCheck::Verdict::Answer);
    EXPECT_EQ(who.data.at(1), 0x00);
}

TEST(RtuServerStartTest, ANonTerminalOrMissingDeviceIsRefused) {
    for (const char* device : {"/dev/null", "/dev/no-such-tty"}) {
        SCOPED_TRACE(device);
        ServerProcess server;
        std::string error;
        EXPECT_FALSE(server.startSerial(device, {"--state", ""}, &error));
    }
}

}  // namespace
