// toravel-plc as a process, against clients that misbehave: each must cost only itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <thread>
#include <tuple>

#include "softplc/server/Options.h"
#include "softplc/server/ServerProcess.h"
#include "tests/softplc/server/Sockets.h"

namespace {

using namespace testnet;
using softplc::server::ServerProcess;
using Bytes = std::vector<uint8_t>;

constexpr int kWaitMs = 5000;  // bound of every wait for the server

// A read of R10 (holding registers 20 and 21).
Bytes ReadR10(uint16_t tid) {
    return Frame(tid, {0x03, 0x00, 20, 0x00, 2});
}

// Sends one request and waits for its reply frame.
Got Ask(int fd, const Bytes& request, Bytes& reply) {
    if (!SendAll(fd, request)) return Got::Closed;
    return RecvFrame(fd, reply, kWaitMs);
}

struct TempDir {
    TempDir() {
        char name[] = "/tmp/toravel-plc-test-XXXXXX";
        path = ::mkdtemp(name);
    }
    ~TempDir() { std::filesystem::remove_all(path); }
    std::string path;
};

class ServerTest : public ::testing::Test {
  protected:
    void start(std::vector<std::string> options = {}) {
        options.push_back("--state");
        options.push_back(dir.path + "/plc.state");
        std::string error;
        ASSERT_TRUE(server.start(options, &error)) << error;
    }
    int connect() {
        const int fd = Connect(server.port());
        fds.push_back(fd);
        return fd;
    }
    void TearDown() override {
        for (int fd : fds) ::close(fd);
    }

    TempDir dir;
    ServerProcess server;
    std::vector<int> fds;
};

TEST_F(ServerTest, AnswersAReadAndStopsCleanlyOnSigtermAndSigint) {
    for (int signal : {SIGTERM, SIGINT}) {
        start();
        const int fd = connect();
        ASSERT_GE(fd, 0);
        Bytes reply;
        ASSERT_EQ(Ask(fd, ReadR10(7), reply), Got::Bytes);
        EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 9), (Bytes{0, 7, 0, 0, 0, 7, 1, 3, 4}));
        const int status = server.stop(signal);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "signal " << signal;
    }
}

TEST_F(ServerTest, SettingsSurviveARestartThroughTheStateFile) {
    start();
    int fd = connect();
    Bytes reply;
    // R200 = 777, R221 = -5.
    ASSERT_EQ(Ask(fd, Frame(1, {0x10, 0x01, 0x90, 0, 2, 4, 0, 0, 0x03, 0x09}), reply), Got::Bytes);
    ASSERT_EQ(Ask(fd, Frame(2, {0x10, 0x01, 0xBA, 0, 2, 4, 0xFF, 0xFF, 0xFF, 0xFB}), reply),
              Got::Bytes);
    ASSERT_EQ(server.stop(SIGTERM), 0);
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/plc.state.tmp"));
    std::ifstream file(dir.path + "/plc.state");
    std::string first;
    std::getline(file, first);
    EXPECT_EQ(first, "R200=777");

    start();
    fd = connect();
    ASSERT_EQ(Ask(fd, Frame(3, {0x03, 0x01, 0x90, 0, 44}), reply), Got::Bytes);
    ASSERT_EQ(reply.size(), 9u + 88u);
    EXPECT_EQ(Bytes(reply.begin() + 9, reply.begin() + 13), (Bytes{0, 0, 0x03, 0x09}));
    EXPECT_EQ(Bytes(reply.end() - 4, reply.end()), (Bytes{0xFF, 0xFF, 0xFF, 0xFB}));
}

TEST_F(ServerTest, ADamagedStateFileIsIgnoredNotFatal) {
    {
        std::ofstream file(dir.path + "/plc.state");
        file << "R200=12\nR201=garbage\n";
    }
    start();
    const int fd = connect();
    Bytes reply;
    EXPECT_EQ(Ask(fd, ReadR10(1), reply), Got::Bytes);
}

TEST_F(ServerTest, MalformedRequestsGetAnExceptionAtOnce) {
    start();
    const int fd = connect();
    Bytes reply;
    const struct {
        Bytes pdu;
        uint8_t exception;
    } cases[] = {
        {{0x2B, 0x0E, 0x01, 0x00}, 1},      {{0x03, 0x00, 0x00, 0x00, 0}, 3},
        {{0x03, 0x00, 0x00, 0x00, 200}, 3}, {{0x10, 0x00, 0x00, 0x00, 2, 3, 0, 0, 0}, 3},
        {{0x03, 0x40, 0x00, 0x00, 1}, 2},   {{0x05, 0x00, 0x01, 0x00, 0x01}, 3},
    };
    uint16_t tid = 100;
    for (const auto& c : cases) {
        ASSERT_EQ(Ask(fd, Frame(tid, c.pdu), reply), Got::Bytes);
        EXPECT_EQ(reply, Frame(tid, {static_cast<uint8_t>(c.pdu[0] | 0x80), c.exception}));
        ++tid;
    }
}

TEST_F(ServerTest, AnMbapLengthThatLiesCostsOnlyThatConnection) {
    start();
    Bytes reply;
    // The length covers the request and the first bytes of a second one: the server
    // sees a read with trailing bytes and answers "illegal data value".
    Bytes lying = ReadR10(1);
    lying[5] = 6 + 4;
    Bytes second = ReadR10(2);
    lying.insert(lying.end(), second.begin(), second.end());
    const int liar = connect();
    ASSERT_EQ(Ask(liar, lying, reply), Got::Bytes);
    EXPECT_EQ(reply, Frame(1, {0x83, 3}));
    // What is left of the second frame is no Modbus header: the connection is dropped.
    EXPECT_EQ(RecvExactly(liar, 1, reply, kWaitMs), Got::Closed);

    // A header with a wrong protocol id is dropped at once as well.
    const int other = connect();
    Bytes wrongProtocol = ReadR10(3);
    wrongProtocol[3] = 1;
    ASSERT_TRUE(SendAll(other, wrongProtocol));
    EXPECT_EQ(RecvExactly(other, 1, reply, kWaitMs), Got::Closed);

    const int good = connect();
    EXPECT_EQ(Ask(good, ReadR10(4), reply), Got::Bytes);
}

TEST_F(ServerTest, PipelinedRequestsAreAnsweredInOrder) {
    start();
    const int fd = connect();
    Bytes burst;
    for (uint16_t tid = 1; tid <= 50; ++tid) {
        const Bytes f = ReadR10(tid);
        burst.insert(burst.end(), f.begin(), f.end());
    }
    ASSERT_TRUE(SendAll(fd, burst));
    for (uint16_t tid = 1; tid <= 50; ++tid) {
        Bytes reply;
        ASSERT_EQ(RecvFrame(fd, reply, kWaitMs), Got::Bytes);
        EXPECT_EQ(reply[1], tid);
    }
}

TEST_F(ServerTest, AClientDribblingBytesDoesNotStallAnother) {
    start();
    const int slow = connect();
    const int fast = connect();
    const Bytes request = ReadR10(9);
    Bytes reply;
    int fastReplies = 0;
    for (size_t i = 0; i < request.size(); ++i) {
        ASSERT_TRUE(SendAll(slow, {request[i]}));
        // Between two of the slow client's bytes the other one gets its answers.
        for (int n = 0; n < 5; ++n) {
            ASSERT_EQ(Ask(fast, ReadR10(static_cast<uint16_t>(fastReplies)), reply), Got::Bytes);
            ++fastReplies;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
    }
    ASSERT_EQ(RecvFrame(slow, reply, kWaitMs), Got::Bytes);
    EXPECT_EQ(reply[1], 9);
    EXPECT_EQ(fastReplies, 60);
}

TEST_F(ServerTest, AClientResetMidFrameLeavesTheOthersServed) {
    start();
    const int other = connect();
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in a = Loopback(server.port());
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
    const Bytes request = ReadR10(1);
    ASSERT_TRUE(SendAll(fd, Bytes(request.begin(), request.begin() + 5)));
    const linger hard{1, 0};  // close with a reset, not a goodbye
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
    ::close(fd);
    Bytes reply;
    EXPECT_EQ(Ask(other, ReadR10(2), reply), Got::Bytes);
    const int fresh = connect();
    EXPECT_EQ(Ask(fresh, ReadR10(3), reply), Got::Bytes);
}

TEST_F(ServerTest, ClientsBeyondTheLimitAreClosedAtOnce) {
    start({"--max-clients", "2"});
    Bytes reply;
    const int first = connect();
    const int second = connect();
    ASSERT_EQ(Ask(first, ReadR10(1), reply), Got::Bytes);
    ASSERT_EQ(Ask(second, ReadR10(2), reply), Got::Bytes);
    const int third = connect();
    ASSERT_GE(third, 0);
    EXPECT_EQ(Ask(third, ReadR10(3), reply), Got::Closed);
    // The two served ones go on, and a place that frees up is given out again.
    EXPECT_EQ(Ask(first, ReadR10(4), reply), Got::Bytes);
    ::close(second);
    fds.erase(std::find(fds.begin(), fds.end(), second));
    Got got = Got::Closed;
    for (int attempt = 0; attempt < 50 && got != Got::Bytes; ++attempt) {
        const int fd = connect();
        got = Ask(fd, ReadR10(5), reply);
        if (got != Got::Bytes) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(got, Got::Bytes);
}

TEST_F(ServerTest, SilentAndHalfFrameClientsAreDroppedAfterTheIdleTimeout) {
    start({"--idle-timeout", "300"});
    Bytes reply;
    const int silent = connect();
    const int half = connect();
    const Bytes request = ReadR10(1);
    ASSERT_TRUE(SendAll(half, Bytes(request.begin(), request.begin() + 8)));
    EXPECT_EQ(RecvExactly(silent, 1, reply, kWaitMs), Got::Closed);
    EXPECT_EQ(RecvExactly(half, 1, reply, kWaitMs), Got::Closed);
}

TEST_F(ServerTest, ListensOnLoopbackUnlessToldOtherwise) {
    start();
    const int other = Connect(server.port(), "127.0.0.2");
    EXPECT_LT(other, 0);
    if (other >= 0) ::close(other);
    server.stop(SIGTERM);

    start({"--listen", "127.0.0.2"});
    const int fd = Connect(server.port(), "127.0.0.2");
    fds.push_back(fd);
    Bytes reply;
    EXPECT_EQ(Ask(fd, ReadR10(1), reply), Got::Bytes);
}

TEST(ServerCommandLineTest, DefaultsAndValues) {
    using softplc::server::ParseCommandLine;
    const char* none[] = {"toravel-plc"};
    const auto defaults = ParseCommandLine(1, none);
    EXPECT_TRUE(defaults.error.empty());
    EXPECT_EQ(defaults.server.listenAddress, "127.0.0.1");
    EXPECT_EQ(defaults.server.port, 1502);
    EXPECT_EQ(defaults.server.map.controlBase, 60000u);
    EXPECT_FALSE(defaults.server.statePath.empty());

    const char* some[] = {"toravel-plc", "--listen",       "0.0.0.0", "--port",
                          "15020",       "--state",        "/x/s",    "--max-clients",
                          "3",           "--control-base", "100"};
    const auto given = ParseCommandLine(11, some);
    EXPECT_TRUE(given.error.empty()) << given.error;
    EXPECT_EQ(given.server.listenAddress, "0.0.0.0");
    EXPECT_EQ(given.server.port, 15020);
    EXPECT_EQ(given.server.statePath, "/x/s");
    EXPECT_EQ(given.server.maxClients, 3);
    EXPECT_EQ(given.server.map.controlBase, 100u);

    const std::vector<std::vector<const char*>> bad = {
        {"toravel-plc", "--port"},
        {"toravel-plc", "--port", "-1"},
        {"toravel-plc", "--port", "1502x"},
        {"toravel-plc", "--max-clients", "0"},
        {"toravel-plc", "--idle-timeout", "1"},
        {"toravel-plc", "--flag-base", "65536"},
        {"toravel-plc", "--what"},
    };
    for (const auto& args : bad) {
        EXPECT_FALSE(ParseCommandLine(static_cast<int>(args.size()), args.data()).error.empty())
            << args.back();
    }
}

TEST(ServerCommandLineTest, SerialLineOptions) {
    using softplc::server::ParseCommandLine;
    const char* none[] = {"toravel-plc", "--rtu", "/dev/ttyS0"};
    const auto defaults = ParseCommandLine(3, none);
    EXPECT_TRUE(defaults.error.empty()) << defaults.error;
    const softplc::server::SerialSettings& d = defaults.server.serial;
    EXPECT_EQ(std::make_tuple(d.device, d.baud, d.parity, d.dataBits, d.stopBits, d.unit),
              std::make_tuple(std::string("/dev/ttyS0"), 19200, 'E', 8, 1, 1));

    const char* some[] = {"toravel-plc", "--rtu",  "/dev/ttyUSB1", "--baud", "115200",
                          "--parity",    "o",      "--data-bits",  "7",      "--stop-bits",
                          "2",           "--unit", "247"};
    const auto given = ParseCommandLine(13, some);
    EXPECT_TRUE(given.error.empty()) << given.error;
    const softplc::server::SerialSettings& g = given.server.serial;
    EXPECT_EQ(std::make_tuple(g.device, g.baud, g.parity, g.dataBits, g.stopBits, g.unit),
              std::make_tuple(std::string("/dev/ttyUSB1"), 115200, 'O', 7, 2, 247));

    const std::vector<std::vector<const char*>> bad = {
        {"toravel-plc", "--rtu"},
        {"toravel-plc", "--rtu", ""},
        {"toravel-plc", "--rtu", "/dev/ttyS0", "--baud", "12345"},
        {"toravel-plc", "--rtu", "/dev/ttyS0", "--parity", "X"},
        {"toravel-plc", "--rtu", "/dev/ttyS0", "--parity", "EE"},
        {"toravel-plc", "--rtu", "/dev/ttyS0", "--data-bits", "9"},
        {"toravel-plc", "--rtu", "/dev/ttyS0", "--stop-bits", "3"},
        {"toravel-plc", "--rtu", "/dev/ttyS0", "--unit", "0"},
        {"toravel-plc", "--rtu", "/dev/ttyS0", "--unit", "248"},
        // Options of the other transport would do nothing.
        {"toravel-plc", "--rtu", "/dev/ttyS0", "--port", "1502"},
        {"toravel-plc", "--listen", "0.0.0.0", "--rtu", "/dev/ttyS0"},
        {"toravel-plc", "--unit", "3"},
        {"toravel-plc", "--baud", "9600"},
    };
    for (const auto& args : bad) {
        EXPECT_FALSE(ParseCommandLine(static_cast<int>(args.size()), args.data()).error.empty())
            << args[1] << " " << args.back();
    }
}

TEST(ServerCommandLineTest, HelpAndBadOptions) {
    const std::string exe = ServerProcess::ExecutablePath();
    EXPECT_EQ(std::system((exe + " --help > /dev/null").c_str()), 0);
    EXPECT_NE(std::system((exe + " --port 70000 2> /dev/null").c_str()), 0);
    EXPECT_NE(std::system((exe + " --bogus 2> /dev/null").c_str()), 0);
}

}  // namespace
