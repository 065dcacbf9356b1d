// toravel-plc's state file as a station sees it: one server owns it, an acknowledged
// setting is on disk, a refused one changed nothing, only settings writes ever wait for
// the disk, and what stands at the state path is looked at before it is read.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <optional>
#include <thread>

#include "softplc/server/ServerProcess.h"
#include "tests/softplc/server/ServerFixture.h"
#include "tests/softplc/server/Sockets.h"
#include "tests/softplc/server/TestFiles.h"

namespace {

using namespace testnet;
using namespace serverfixture;
using softplc::server::ServerProcess;
using testfiles::FileText;
using testfiles::FirstLine;
using testfiles::NamesStartingWith;
using testfiles::TempDir;
using Clock = std::chrono::steady_clock;

// Sets an environment variable for the scope, and puts back what was there.
class ScopedEnv {
  public:
    ScopedEnv(const char* name, const std::string& value) : name_(name) {
        if (const char* old = ::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv() {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

  private:
    const char* name_;
    std::optional<std::string> old_;
};

bool ExitedWith(int status, int code) {
    return WIFEXITED(status) && WEXITSTATUS(status) == code;
}

// A folder in the state file's place makes every save fail; the file waits beside it.
void BreakSaves(const std::string& path) {
    std::filesystem::rename(path, path + ".away");
    std::filesystem::create_directories(path + "/in-the-way");
}

TEST(StateOwnerTest, ASecondServerOnTheSameStateFileIsRefusedNamingIt) {
    TempDir dir;
    // Without --state every server takes the default file in the user's state folder.
    const ScopedEnv state("XDG_STATE_HOME", dir.path);
    const std::string path = dir.path + "/toravel/toravel-plc.state";
    ServerProcess first, second;
    std::string error;
    ASSERT_TRUE(first.start({}, &error)) << error;
    second.setErrorFile(dir.path + "/second.log");
    EXPECT_FALSE(second.start({}, &error));
    EXPECT_TRUE(ExitedWith(second.lastStatus(), 1)) << second.lastStatus();
    const std::string said = FileText(dir.path + "/second.log");
    EXPECT_NE(said.find(path + " is in use by another toravel-plc (process " +
                        std::to_string(first.pid()) + ")"),
              std::string::npos)
        << said;

    // The first one goes on serving and keeping its settings.
    const int fd = Connect(first.port());
    Bytes reply;
    ASSERT_EQ(Ask(fd, WriteR200(1, 4711), reply), Got::Bytes);
    EXPECT_EQ(reply, WriteR200Echo(1));
    ::close(fd);
    EXPECT_TRUE(ExitedWith(first.stop(SIGTERM), 0));
    EXPECT_EQ(FirstLine(path), "R200=4711");
    // Once it has stopped, the file is free for the next one.
    ASSERT_TRUE(second.start({}, &error)) << error;
}

TEST(StateOwnerTest, WhatIsNotAStateFileIsRefusedAtStartWithAMessage) {
    TempDir dir;
    const std::string fifo = dir.path + "/fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_directory(dir.path + "/folder");
    std::ofstream(dir.path + "/huge") << std::string(1 << 20, '#');
    const struct {
        std::string path;
        const char* says;
    } cases[] = {
        {fifo, "is a pipe"},
        {dir.path + "/folder", "is a folder"},
        {"/dev/null", "is a device"},
        {dir.path + "/huge", "holds 1048576 bytes, more than a state file"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        const std::string log = dir.path + "/server.log";
        std::filesystem::remove(log);
        ServerProcess server;
        server.setErrorFile(log);
        std::string error;
        // A start that hangs on the file counts as a failure after 5 seconds.
        EXPECT_FALSE(server.start({"--state", c.path}, &error, 5000));
        EXPECT_TRUE(ExitedWith(server.lastStatus(), 1)) << error;
        const std::string said = FileText(log);
        EXPECT_NE(said.find(c.path + " " + c.says), std::string::npos) << said;
        // Nothing is made beside it.
        EXPECT_FALSE(std::filesystem::exists(c.path + ".lock"));
    }
    EXPECT_EQ(std::filesystem::file_size(dir.path + "/huge"), 1u << 20);
}

TEST_F(ServerTest, OnlyWritesThatTouchTheSettingsWaitForAFailingDisk) {
    const std::string path = dir.path + "/plc.state";
    start();
    const int fd = connect();
    Bytes reply;
    ASSERT_EQ(Ask(fd, WriteR200(1, 5), reply), Got::Bytes);
    BreakSaves(path);
    ASSERT_EQ(Ask(fd, WriteR200(2, 6), reply), Got::Bytes);
    EXPECT_EQ(reply, Frame(2, {0x90, 4}));
    // None of these is a setting: each is carried out and acknowledged as usual.
    const struct {
        const char* what;
        Bytes pdu;
        size_t echoed;  // bytes of the PDU the reply repeats
    } cases[] = {
        {"R300's low word", {0x06, 0x02, 0x59, 0x00, 0x2A}, 5},
        {"the simulation word R600", {0x10, 0x04, 0xB0, 0, 2, 4, 0, 0, 0x01, 0x2C}, 5},
        {"the stop command", {0x10, 0xEA, 0x60, 0, 2, 4, 0, 2, 0, 0}, 5},
        {"the run command", {0x10, 0xEA, 0x60, 0, 2, 4, 0, 1, 0, 0}, 5},
        {"a coil", {0x05, 0x02, 0x67, 0xFF, 0x00}, 5},
    };
    uint16_t tid = 10;
    for (const auto& c : cases) {
        ++tid;
        ASSERT_EQ(Ask(fd, Frame(tid, c.pdu), reply), Got::Bytes) << c.what;
        EXPECT_EQ(reply, Frame(tid, Bytes(c.pdu.begin(), c.pdu.begin() + c.echoed))) << c.what;
    }
    // Carried out, not only answered: R300 holds what was written (R600 would not do, the
    // skid's program moves it with the plant outside simulation).
    ASSERT_EQ(Ask(fd, Frame(30, {0x03, 0x02, 0x58, 0, 2}), reply), Got::Bytes);
    EXPECT_EQ(reply, Frame(30, {0x03, 4, 0, 0, 0, 0x2A}));
}

TEST_F(ServerTest, WhileTheDiskFailsEachSettingsWriteIsAnsweredWithinTheStationsTimeout) {
    const std::string path = dir.path + "/plc.state";
    start();
    const int fd = connect();
    Bytes reply;
    ASSERT_EQ(Ask(fd, WriteR200(1, 5), reply), Got::Bytes);
    BreakSaves(path);
    // The station gives up on an answer after 1 s and reports a timeout; a write that
    // cannot be kept must be answered as such before that, however long the disk fails.
    for (uint16_t tid = 2; tid < 9; ++tid) {
        const Clock::time_point sent = Clock::now();
        ASSERT_EQ(Ask(fd, WriteR200(tid, 100 + tid), reply), Got::Bytes);
        const auto took = Clock::now() - sent;
        EXPECT_EQ(reply, Frame(tid, {0x90, 4}));
        EXPECT_LT(took, std::chrono::seconds(1)) << "write " << tid;
    }
    ASSERT_EQ(Ask(fd, Frame(20, {0x03, 0x01, 0x90, 0, 2}), reply), Got::Bytes);
    EXPECT_EQ(reply, Frame(20, {0x03, 4, 0, 0, 0, 5}));
}

TEST_F(ServerTest, AStateFolderRemovedUnderTheServerIsMadeAgainAndStaysItsOwn) {
    const std::string path = dir.path + "/sub/plc.state";
    std::string error;
    ASSERT_TRUE(server.start({"--state", path}, &error)) << error;
    const int fd = connect();
    Bytes reply;
    ASSERT_EQ(Ask(fd, WriteR200(1, 11), reply), Got::Bytes);
    std::filesystem::remove_all(dir.path + "/sub");
    ASSERT_EQ(Ask(fd, WriteR200(2, 12), reply), Got::Bytes);
    EXPECT_EQ(reply, WriteR200Echo(2));
    EXPECT_EQ(FirstLine(path), "R200=12");
    // The lock came back with the folder.
    ServerProcess second;
    second.setErrorFile(dir.path + "/second.log");
    EXPECT_FALSE(second.start({"--state", path}, &error));
    EXPECT_NE(FileText(dir.path + "/second.log").find("in use by another toravel-plc"),
              std::string::npos);
}

TEST_F(ServerTest, EveryDamagedStateFileIsKeptAndAnOldDamagedFolderIsNoObstacle) {
    const std::string path = dir.path + "/plc.state";
    std::filesystem::create_directory(path + ".damaged");
    const std::string texts[] = {"R200=1\nR201=first\n", "R200=2\nR201=second\n"};
    uint16_t tid = 0;
    for (const std::string& damaged : texts) {
        std::ofstream(path) << damaged;
        start();
        const int fd = connect();
        Bytes reply;
        ++tid;
        ASSERT_EQ(Ask(fd, WriteR200(tid, 300 + tid), reply), Got::Bytes);
        EXPECT_EQ(reply, WriteR200Echo(tid));
        EXPECT_EQ(FirstLine(path), "R200=" + std::to_string(300 + tid));
        EXPECT_TRUE(ExitedWith(server.stop(SIGTERM), 0));
    }
    std::vector<std::string> kept;
    for (const auto& name : NamesStartingWith(dir.path, "plc.state.damaged-"))
        kept.push_back(FileText(dir.path + "/" + name));
    std::sort(kept.begin(), kept.end());
    EXPECT_EQ(kept, (std::vector<std::string>{texts[0], texts[1]}));
}

TEST_F(ServerTest, AFrameThatClosesTheConnectionStillLetsTheRepliesOwedGoOut) {
    const std::string path = dir.path + "/plc.state";
    start();
    const int fd = connect();
    // A settings write and, in the same segment, a function code of 128 or more: the
    // write is carried out and its acknowledgement (sent once it is on disk) comes
    // before the close.
    Bytes both = WriteR200(1, 99);
    const Bytes closing = Frame(2, {0x83, 0x00, 20, 0x00, 2});
    both.insert(both.end(), closing.begin(), closing.end());
    ASSERT_TRUE(SendAll(fd, both));
    Bytes reply;
    ASSERT_EQ(RecvFrame(fd, reply, kWaitMs), Got::Bytes);
    EXPECT_EQ(reply, WriteR200Echo(1));
    EXPECT_EQ(RecvExactly(fd, 1, reply, kWaitMs), Got::Closed);
    EXPECT_EQ(FirstLine(path), "R200=99");
}

}  // namespace
