// A toravel-plc started for one test with a state file in a folder of its own, and the
// requests the server tests send it.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <string>
#include <vector>

#include "softplc/server/ServerProcess.h"
#include "tests/softplc/server/Sockets.h"
#include "tests/softplc/server/TestFiles.h"

namespace serverfixture {

using Bytes = std::vector<uint8_t>;
using testnet::Frame;
using testnet::Got;

constexpr int kWaitMs = 5000;  // bound of every wait for the server

// A read of R10 (holding registers 20 and 21).
inline Bytes ReadR10(uint16_t tid) {
    return Frame(tid, {0x03, 0x00, 20, 0x00, 2});
}

// Sends one request and waits for its reply frame.
inline Got Ask(int fd, const Bytes& request, Bytes& reply) {
    if (!testnet::SendAll(fd, request)) return Got::Closed;
    return testnet::RecvFrame(fd, reply, kWaitMs);
}

// Writes R200 (holding registers 400 and 401).
inline Bytes WriteR200(uint16_t tid, int32_t value) {
    const auto v = static_cast<uint32_t>(value);
    return Frame(tid, {0x10, 0x01, 0x90, 0, 2, 4, static_cast<uint8_t>(v >> 24),
                       static_cast<uint8_t>(v >> 16), static_cast<uint8_t>(v >> 8),
                       static_cast<uint8_t>(v)});
}

inline Bytes WriteR200Echo(uint16_t tid) {
    return Frame(tid, {0x10, 0x01, 0x90, 0, 2});
}

class ServerTest : public ::testing::Test {
  protected:
    void start(std::vector<std::string> options = {}) {
        options.push_back("--state");
        options.push_back(dir.path + "/plc.state");
        std::string error;
        ASSERT_TRUE(server.start(options, &error)) << error;
    }
    int connect() {
        const int fd = testnet::Connect(server.port());
        fds.push_back(fd);
        return fd;
    }
    void TearDown() override {
        for (int fd : fds) ::close(fd);
    }

    testfiles::TempDir dir;
    softplc::server::ServerProcess server;
    std::vector<int> fds;
};

}  // namespace serverfixture
