// toravel-plc as a process, against clients that misbehave: each must cost only itself.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>
#include <tuple>

#include "modbus/ModbusFrames.h"
#include "softplc/server/Options.h"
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
using Bytes = std::vector<uint8_t>;

// Each pass starts a fresh server, writes R200 = 1000 + signal number, and stops it with that
// signal, so the state file can show which run saved it. For SIGTERM (15), for example, the file
// must start with "R200=1015".
TEST_F(ServerTest, AnswersAReadAndStopsCleanlyOnSigtermSigintAndSighup) {
    // SIGHUP: the terminal or the session it ran in went away.
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        start();
        const int fd = connect();
        ASSERT_GE(fd, 0);
        Bytes reply;
        ASSERT_EQ(Ask(fd, ReadR10(7), reply), Got::Bytes);
        // Only the first 9 bytes are checked. They are the MBAP header with transaction id 7,
        // protocol id 0, length 7 and unit 1, then function 3 and byte count 4. The length of 7
        // covers the unit, the function, the count and four data bytes.
        EXPECT_EQ(Bytes(reply.begin(), reply.begin() + 9), (Bytes{0, 7, 0, 0, 0, 7, 1, 3, 4}));
        ASSERT_EQ(Ask(fd, WriteR200(8, 1000 + signal), reply), Got::Bytes);
        const int status = server.stop(signal);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "signal " << signal;
        EXPECT_EQ(FirstLine(dir.path + "/plc.state"), "R200=" + std::to_string(1000 + signal));
    }
}

TEST_F(ServerTest, SettingsSurviveARestartThroughTheStateFile) {
    start();
    int fd = connect();
    Bytes reply;
    // R200 = 777, R221 = -5.
    ASSERT_EQ(Ask(fd, Frame(1, {0x10, 0x01, 0x90, 0, 2, 4, 0, 0, 0x03, 0x09}), reply), Got::Bytes);
    // Address 0x01BA = 442, two registers per R from address 400, is R221. The bytes 0xFFFFFFFB
    // are -5 in two's complement.
    ASSERT_EQ(Ask(fd, Frame(2, {0x10, 0x01, 0xBA, 0, 2, 4, 0xFF, 0xFF, 0xFF, 0xFB}), reply),
              Got::Bytes);
    ASSERT_EQ(server.stop(SIGTERM), 0);
    // A clean stop must leave no plc.state.tmp beside the state file.
    EXPECT_FALSE(std::filesystem::exists(dir.path + "/plc.state.tmp"));
    std::ifstream file(dir.path + "/plc.state");
    std::string first;
    std::getline(file, first);
    EXPECT_EQ(first, "R200=777");

    start();
    fd = connect();
    // Reading 44 registers from 400 covers the 22 values from R200 to R221, which is 88 data
    // bytes.
    ASSERT_EQ(Ask(fd, Frame(3, {0x03, 0x01, 0x90, 0, 44}), reply), Got::Bytes);
    // 9 bytes come before the data: the 7-byte MBAP header, the function and the byte count.
    ASSERT_EQ(reply.size(), 9u + 88u);
    // The first data word pair is R200 = 777, read back after the restart.
    EXPECT_EQ(Bytes(reply.begin() + 9, reply.begin() + 13), (Bytes{0, 0, 0x03, 0x09}));
    // The last four bytes are R221 = -5.
    EXPECT_EQ(Bytes(reply.end() - 4, reply.end()), (Bytes{0xFF, 0xFF, 0xFF, 0xFB}));
}

TEST_F(ServerTest, ADamagedStateFileIsLeftAloneUntilASettingChanges) {
    const std::string path = dir.path + "/plc.state";
    const std::string damaged = "R200=12\nR201=garbage\n";
    {
        std::ofstream file(path);
        file << damaged;
    }
    start();
    const int fd = connect();
    Bytes reply;
    EXPECT_EQ(Ask(fd, ReadR10(1), reply), Got::Bytes);
    // Several passes of the loop, and a stop: the file is still the operator's.
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    ASSERT_EQ(server.stop(SIGTERM), 0);
    // The file's text must be byte for byte what was written, so neither the start nor the stop
    // rewrote it.
    EXPECT_EQ(FileText(path), damaged);
    EXPECT_EQ(testfiles::NamesStartingWith(dir.path, "plc.state.damaged"),
              std::vector<std::string>{});

    // The first change of a setting moves it aside and writes the settings.
    start();
    const int again = connect();
    ASSERT_EQ(Ask(again, WriteR200(2, 345), reply), Got::Bytes);
    EXPECT_EQ(reply, WriteR200Echo(2));
    // Only one copy is set aside, under a name starting "plc.state.damaged-", and it must still
    // hold the original text.
    const auto aside = testfiles::NamesStartingWith(dir.path, "plc.state.damaged-");
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(FileText(dir.path + "/" + aside[0]), damaged);
    EXPECT_EQ(FirstLine(path), "R200=345");
}

TEST_F(ServerTest, AnAcknowledgedSettingIsOnDiskAndSurvivesAKill) {
    const std::string path = dir.path + "/plc.state";
    start();
    const int fd = connect();
    Bytes reply;
    for (uint16_t i = 1; i <= 20; ++i) {
        ASSERT_EQ(Ask(fd, WriteR200(i, 1000 + i), reply), Got::Bytes);
        ASSERT_EQ(reply, WriteR200Echo(i));
        // The file is read right after each acknowledgement. An echo that arrived before the value
        // reached the file would fail here.
        EXPECT_EQ(FirstLine(path), "R200=" + std::to_string(1000 + i)) << "write " << i;
    }
    // The same value once more is acknowledged too; a kill right after it loses nothing.
    ASSERT_EQ(Ask(fd, WriteR200(21, 1020), reply), Got::Bytes);
    // A kill gives the server no chance to save at shutdown. Whatever the file holds now was
    // already there when the 21st write was acknowledged.
    server.kill();
    EXPECT_EQ(FirstLine(path), "R200=1020");
}

TEST_F(ServerTest, AWriteRepeatingASettingOnItsWayToDiskIsAnsweredOnceItIsThere) {
    const std::string path = dir.path + "/plc.state";
    start();
    const int first = connect();
    const int second = connect();
    Bytes reply;
    for (uint16_t i = 1; i <= 30; ++i) {
        // Both stations write the same new value; the second may arrive while the first
        // one's save is under way, and must not be told before the value is on disk.
        ASSERT_TRUE(SendAll(first, WriteR200(i, 2000 + i)));
        ASSERT_EQ(Ask(second, WriteR200(i, 2000 + i), reply), Got::Bytes);
        // The second station's answer implies the value is on disk, whichever of the two writes
        // did the save.
        EXPECT_EQ(FirstLine(path), "R200=" + std::to_string(2000 + i)) << "write " << i;
        // The reply owed to the first station is collected last, so it cannot be left behind in
        // the socket and confuse the next pass.
        ASSERT_EQ(RecvFrame(first, reply, kWaitMs), Got::Bytes);
    }
}

// A folder in the state file's place makes every save fail; the file itself waits beside it.
void BreakSaves(const std::string& path) {
    // The real file is kept as path + ".away" so it can be put back unchanged.
    std::filesystem::rename(path, path + ".away");
    // This makes the state path a folder that is not empty.
    std::filesystem::create_directories(path + "/in-the-way");
}
void MendSaves(const std::string& path) {
    // remove_all is needed because the folder holds the "in-the-way" subfolder.
    std::filesystem::remove_all(path);
    std::filesystem::rename(path + ".away", path);
}

TEST_F(ServerTest, ASettingThatCannotBeKeptIsRefusedAndLeftAsItWas) {
    const std::string path = dir.path + "/plc.state";
    start();
    const int fd = connect();
    Bytes reply;
    ASSERT_EQ(Ask(fd, WriteR200(1, 5), reply), Got::Bytes);
    BreakSaves(path);
    // The station hears that the write could not be kept, and it was not made: the PLC
    // still holds the old value.
    ASSERT_EQ(Ask(fd, WriteR200(2, 7000), reply), Got::Bytes);
    // The reply is function 0x10 | 0x80 with exception code 4, a server device failure in Modbus
    // terms.
    EXPECT_EQ(reply, Frame(2, {0x90, 4}));
    // Reading two registers from 400 reads R200 back. It must still be 5, the last value that was
    // kept.
    ASSERT_EQ(Ask(fd, Frame(3, {0x03, 0x01, 0x90, 0, 2}), reply), Got::Bytes);
    EXPECT_EQ(reply, Frame(3, {0x03, 4, 0, 0, 0, 5}));
    MendSaves(path);
    // Once the pause after the failure is over, settings are taken and kept again.
    uint16_t tid = 10;
    // The server may go on refusing for a while after the disk is mended. The test allows up to
    // 250 tries with 20 ms sleeps, about 5 s. Every answer must be either the echo or exception 4.
    for (int attempt = 0; attempt < 250; ++attempt) {
        ASSERT_EQ(Ask(fd, WriteR200(++tid, 7100), reply), Got::Bytes);
        if (reply == WriteR200Echo(tid)) break;
        ASSERT_EQ(reply, Frame(tid, {0x90, 4}));
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    EXPECT_EQ(reply, WriteR200Echo(tid));
    EXPECT_EQ(FirstLine(path), "R200=7100");
    const int status = server.stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(FirstLine(path), "R200=7100");

    // A refused write leaves nothing unsaved: a stop while the disk still fails is clean,
    // and the file keeps what was acknowledged.
    start();
    const int again = connect();
    BreakSaves(path);
    // With saves broken again, this write is refused. Nothing waits to be saved, so the SIGTERM
    // below must still exit with 0.
    ASSERT_EQ(Ask(again, WriteR200(3, 8000), reply), Got::Bytes);
    EXPECT_EQ(reply, Frame(3, {0x90, 4}));
    const int stopped = server.stop(SIGTERM);
    EXPECT_TRUE(WIFEXITED(stopped) && WEXITSTATUS(stopped) == 0) << stopped;
    MendSaves(path);
    // After the files are put back, the kept value is still 7100. The refused 8000 reached neither
    // the PLC nor the file.
    EXPECT_EQ(FirstLine(path), "R200=7100");
}

TEST_F(ServerTest, StopsOnASignalWhileClientsKeepItBusy) {
    start();
    std::atomic<bool> stop{false};
    std::vector<std::thread> flooders;
    for (int n = 0; n < 2; ++n) {
        const int fd = connect();
        ASSERT_GE(fd, 0);
        flooders.emplace_back([fd, &stop] {
            Bytes burst;
            // Each burst is 64 read frames laid end to end, with transaction ids 1 to 64.
            for (uint16_t tid = 1; tid <= 64; ++tid) {
                const Bytes f = ReadR10(tid);
                burst.insert(burst.end(), f.begin(), f.end());
            }
            // Requests are sent without waiting for the replies, which are read as they come.
            while (!stop && SendAll(fd, burst)) {
                uint8_t sink[65536];
                // MSG_DONTWAIT drains whatever replies are waiting without blocking. This keeps
                // the server's send side from filling up while the flood goes on.
                while (::recv(fd, sink, sizeof sink, MSG_DONTWAIT) > 0) {
                }
            }
        });
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    // The stop is given kWaitMs to finish while both flooders are still sending. The server must
    // exit even though it always has input to read.
    const int status = server.stop(SIGTERM, kWaitMs);
    stop = true;
    // A flooder may be blocked in SendAll. Shutting down every socket in fds makes that call fail,
    // so its loop ends and the join cannot hang.
    for (int fd : fds) ::shutdown(fd, SHUT_RDWR);
    for (std::thread& t : flooders) t.join();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
}

TEST_F(ServerTest, OutOfDescriptorsConnectionsAreRefusedWithoutSpinning) {
    // The open-files limit is low from the start (the server serves fewer clients at
    // once), or it is lowered under the running server (accept runs out of descriptors).
    for (const bool lowered : {false, true}) {
        SCOPED_TRACE(lowered ? "limit lowered while running" : "limit low from the start");
        // In the first pass the limit is fixed at 24 before the process starts. In the second, 0
        // is passed here and the limit is set on the running process below.
        server.setOpenFilesLimit(lowered ? 0 : 24);
        start({"--max-clients", "100"});
        if (lowered) {
            const rlimit limit{24, 24};
            // prlimit sets both the soft and hard RLIMIT_NOFILE of the server's process to 24
            // while it runs.
            ASSERT_EQ(::prlimit(server.pid(), RLIMIT_NOFILE, &limit, nullptr), 0);
        }
        Bytes reply;
        int served = 0, refused = 0;
        // 40 connections with --max-clients 100 go past what 24 descriptors allow. Each one must
        // get either a reply or a close, and a timeout fails the test.
        for (int n = 0; n < 40; ++n) {
            const int fd = connect();
            ASSERT_GE(fd, 0);
            const Got got = Ask(fd, ReadR10(static_cast<uint16_t>(n)), reply);
            ASSERT_NE(got, Got::Timeout) << "connection " << n << " neither served nor refused";
            (got == Got::Bytes ? served : refused)++;
        }
        EXPECT_GT(served, 0);
        EXPECT_GT(refused, 0);
        // With connections refused and others open, the server waits instead of spinning.
        const auto cpu = [&] {
            // Fields 14 and 15 of /proc/<pid>/stat are the user and system CPU time in clock
            // ticks. Thirteen fields are skipped to reach them.
            std::ifstream stat("/proc/" + std::to_string(server.pid()) + "/stat");
            std::string field;
            for (int i = 0; i < 13; ++i) stat >> field;
            long user = 0, system = 0;
            stat >> user >> system;
            return user + system;
        };
        // Ten more connections are opened and never used. They keep connections pending while the
        // CPU time is measured.
        for (int n = 0; n < 10; ++n) connect();
        const long before = cpu();
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        // The server may use under half a second of CPU in one second. At 100 ticks per second,
        // for example, that means fewer than 50 ticks.
        EXPECT_LT(cpu() - before, ::sysconf(_SC_CLK_TCK) / 2) << "clock ticks of CPU in one second";
        if (!lowered) {
            // Room is kept for the state file.
            ASSERT_EQ(Ask(fds.front(), WriteR200(99, 4242), reply), Got::Bytes);
            EXPECT_EQ(reply, WriteR200Echo(99));
            EXPECT_EQ(FirstLine(dir.path + "/plc.state"), "R200=4242");
        }
        for (int fd : fds) ::close(fd);
        fds.clear();
        server.stop(SIGTERM);
    }
}

TEST_F(ServerTest, UnitIdsAndFunctionCodesOf128OrMore) {
    start({"--unit", "5"});
    const int fd = connect();
    Bytes reply;
    // The last argument of Frame is the unit id. Unit 6 is not the configured 5, so the answer is
    // 0x83 with exception 11, "gateway target device failed to respond".
    ASSERT_EQ(Ask(fd, Frame(7, {0x03, 0x00, 20, 0x00, 2}, 6), reply), Got::Bytes);
    EXPECT_EQ(reply, Frame(7, {0x83, 11}, 6));
    ASSERT_EQ(Ask(fd, Frame(8, {0x03, 0x00, 20, 0x00, 2}, 5), reply), Got::Bytes);
    // Unit 5 is served. 13 bytes are the 7-byte header, function, count and four data bytes.
    EXPECT_EQ(reply.size(), 13u);
    // A function code of 128 or more closes the connection.
    ASSERT_EQ(Ask(fd, ReadR10(1), reply), Got::Bytes);
    ASSERT_TRUE(SendAll(fd, Frame(2, {0x83, 0x00, 20, 0x00, 2})));
    EXPECT_EQ(RecvExactly(fd, 1, reply, kWaitMs), Got::Closed);
}

TEST_F(ServerTest, ReportsWhoItIsAndWhetherItRuns) {
    start({"--unit", "5"});
    const int fd = connect();
    const std::string name = std::string("toravel-plc ") + TORAVEL_PLC_VERSION;
    const auto who = [&](uint16_t tid, uint8_t unit) {
        Bytes reply;
        EXPECT_EQ(Ask(fd, Frame(tid, {0x11}, unit), reply), Got::Bytes);
        // CheckReply parses the Report Server ID reply (function 0x11) against the transaction id
        // and unit asked for.
        return modbus::CheckReply(modbus::ReportServerId(), modbus::Transport::Tcp, tid, unit,
                                  reply.data(), reply.size());
    };
    // Asked through the id 255 that addresses the server itself, it answers as unit 5.
    modbus::ReplyCheck check = who(1, 255);
    ASSERT_EQ(check.verdict, modbus::ReplyCheck::Verdict::Answer);
    // The data are the server id 5, then the run indicator 0xFF, then the name string.
    Bytes expected{5, 0xFF};
    expected.insert(expected.end(), name.begin(), name.end());
    EXPECT_EQ(check.data, expected);
    Bytes reply;
    // Writing 0x00020000 to address 0xEA60 = 60000, the default control base, makes the indicator
    // read 0x00 afterwards.
    ASSERT_EQ(Ask(fd, Frame(2, {0x10, 0xEA, 0x60, 0, 2, 4, 0, 2, 0, 0}, 5), reply), Got::Bytes);
    check = who(3, 5);
    ASSERT_EQ(check.verdict, modbus::ReplyCheck::Verdict::Answer);
    EXPECT_EQ(check.data.at(1), 0x00);
    // Writing 0x00010000 to the same address brings the indicator back to 0xFF.
    ASSERT_EQ(Ask(fd, Frame(4, {0x10, 0xEA, 0x60, 0, 2, 4, 0, 1, 0, 0}, 5), reply), Got::Bytes);
    EXPECT_EQ(who(5, 5).data.at(1), 0xFF);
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
        // Each exception reply repeats the request's function with bit 0x80 set, then carries only
        // the exception code.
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
    // Byte 5 is the low byte of the MBAP length. A read normally has length 6 (unit, function and
    // four bytes). Ten also takes in the next frame's transaction id and protocol id.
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
    // Bytes 2 and 3 hold the protocol id, which must be 0 for Modbus TCP. Setting byte 3 makes it
    // 1.
    wrongProtocol[3] = 1;
    ASSERT_TRUE(SendAll(other, wrongProtocol));
    EXPECT_EQ(RecvExactly(other, 1, reply, kWaitMs), Got::Closed);

    const int good = connect();
    // A new connection after the two that were dropped is still answered.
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
        // reply[1] is the low byte of the transaction id. Replies must arrive in the order the 50
        // requests were sent.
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
        // The 12-byte request goes out one byte per pass, with a 400 ms pause after each byte,
        // about 4.8 s in all.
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
    // 12 bytes with 5 fast replies after each give 60.
    EXPECT_EQ(fastReplies, 60);
}

TEST_F(ServerTest, AClientResetMidFrameLeavesTheOthersServed) {
    start();
    const int other = connect();
    // A raw socket is used here rather than connect(), so the fixture does not hold a socket the
    // test closes itself.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    const sockaddr_in a = Loopback(server.port());
    ASSERT_EQ(::connect(fd, reinterpret_cast<const sockaddr*>(&a), sizeof a), 0);
    const Bytes request = ReadR10(1);
    // Only 5 of the 12 bytes are sent, which leaves the server part way into a frame.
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
    // The kernel accepts the third connection, but the server closes it without answering.
    EXPECT_EQ(Ask(third, ReadR10(3), reply), Got::Closed);
    // The two served ones go on, and a place that frees up is given out again.
    EXPECT_EQ(Ask(first, ReadR10(4), reply), Got::Bytes);
    ::close(second);
    // The socket is taken out of fds because it is already closed here.
    fds.erase(std::find(fds.begin(), fds.end(), second));
    Got got = Got::Closed;
    // The freed place may not be seen by the server at once. Up to 50 tries with 20 ms between
    // them are allowed.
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
    // The half client sends 8 of 12 bytes, a full header but an incomplete PDU.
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
    // The socket from Connect is added to fds so the fixture closes it.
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
                          "3",           "--control-base", "9000"};
    // 11 is the number of entries in some, the program name included.
    const auto given = ParseCommandLine(11, some);
    EXPECT_TRUE(given.error.empty()) << given.error;
    EXPECT_EQ(given.server.listenAddress, "0.0.0.0");
    EXPECT_EQ(given.server.port, 15020);
    EXPECT_EQ(given.server.statePath, "/x/s");
    EXPECT_EQ(given.server.maxClients, 3);
    EXPECT_EQ(given.server.map.controlBase, 9000u);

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
    // RTU defaults are 19200 baud, even parity, 8 data bits, 1 stop bit and unit 1.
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
        {"toravel-plc", "--baud", "9600"},
    };
    for (const auto& args : bad) {
        EXPECT_FALSE(ParseCommandLine(static_cast<int>(args.size()), args.data()).error.empty())
            << args[1] << " " << args.back();
    }
}

TEST(ServerCommandLineTest, MapsThatClashOrOverflowAreRefusedNamingTheClash) {
    using softplc::server::ParseCommandLine;
    const struct {
        std::vector<const char*> args;
        const char* says;  // part of the message, empty for a sound map
    } cases[] = {
        {{"--control-base", "400"}, "overlaps the registers"},
        {{"--register-base", "57000"}, "overlaps the registers"},
        {{"--register-base", "60000"}, "past 65535"},
        {{"--flag-base", "65000"}, "past 65535"},
        {{"--control-base", "65530"}, "past 65535"},
        {{"--control-base", "8184"}, "overlaps the registers"},
        {{"--control-base", "8192"}, ""},
        {{"--register-base", "8", "--control-base", "0"}, ""},
        {{"--flag-base", "57344"}, ""},
    };
    for (const auto& c : cases) {
        std::vector<const char*> args{"toravel-plc"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        const std::string error =
            ParseCommandLine(static_cast<int>(args.size()), args.data()).error;
        // An empty expected message marks a map that must parse with no error at all.
        if (*c.says) {
            EXPECT_NE(error.find(c.says), std::string::npos) << c.args[1] << ": " << error;
            // The message must also name the option that was given, such as "--control-base".
            EXPECT_NE(error.find(c.args[0]), std::string::npos) << error;
        } else {
            EXPECT_EQ(error, "") << c.args[1];
        }
    }
    // --unit applies over TCP as well.
    const char* unit[] = {"toravel-plc", "--unit", "3"};
    const auto withUnit = ParseCommandLine(3, unit);
    EXPECT_EQ(withUnit.error, "");
    EXPECT_EQ(withUnit.server.tcpUnit, 3);
    const char* none[] = {"toravel-plc"};
    // Without --unit, tcpUnit is 0.
    EXPECT_EQ(ParseCommandLine(1, none).server.tcpUnit, 0);
}

TEST(ServerCommandLineTest, HelpAndBadOptions) {
    const std::string exe = ServerProcess::ExecutablePath();
    // std::system gives back the shell's status. --help must exit 0, while a port above 65535 and
    // an unknown option must not.
    EXPECT_EQ(std::system((exe + " --help > /dev/null").c_str()), 0);
    EXPECT_NE(std::system((exe + " --port 70000 2> /dev/null").c_str()), 0);
    EXPECT_NE(std::system((exe + " --bogus 2> /dev/null").c_str()), 0);
}

}  // namespace
