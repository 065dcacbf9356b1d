// The station's driver against PLCs that answer wrongly, late or not at all: every case
// gives a result code, closes the channel where the line can no longer be trusted, and
// none of them hangs the caller.
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/plc/modbus/LinkFixture.h"
#include "tests/plc/modbus/RogueServer.h"
#include "tests/softplc/server/Sockets.h"

namespace {

using namespace linktest;
using namespace roguetest;

// The driver's per-request timeout; the late cases reply at kTimeoutMs + 200 so that the answer
// lands well after it.
constexpr uint32_t kTimeoutMs = 300;

// Sends the sound reply unchanged and keeps the connection open.
Answer Sound(const Bytes&, const Bytes& sound) {
    return {sound};
}

// The sound reply with one byte changed.
Script Patch(size_t index, int delta) {
    return [=](const Bytes&, const Bytes& sound) {
        Bytes b = sound;
        // The byte wraps modulo 256, so a delta of -2 on 0 gives 254.
        b[index] = static_cast<uint8_t>(b[index] + delta);
        return Answer{b};
    };
}

// Builds a well-formed exception reply from the request, so it works for any function code.
Script Exception(uint8_t code) {
    return [=](const Bytes& request, const Bytes&) {
        // The first 7 bytes are the request's MBAP header: transaction id, protocol id, length and
        // unit id.
        Bytes b(request.begin(), request.begin() + 7);
        // The length low byte becomes 3 for unit id, function and code. For a request with
        // function 3 and code 2, the reply is 9 bytes ending 0x83, 0x02.
        b[5] = 3;
        b.push_back(static_cast<uint8_t>(request[7] | 0x80));
        b.push_back(code);
        return Answer{b};
    };
}

// One row of the table: a label, the rogue's script, the expected result of the read and whether
// the channel is still open afterwards.
struct Case {
    const char* what;
    Script script;
    LinkResult result;
    bool staysOpen;
};

class RogueTest : public ::testing::Test {
  protected:
    void SetUp() override { plc::RegisterModbusDrivers(); }

    // Connects to the rogue and reads R100..R121 as the poll tick does.
    void check(const Case& c) {
        SCOPED_TRACE(c.what);
        // Each case gets its own server, so a connection closed by one case cannot affect the
        // next.
        RogueServer rogue(c.script);
        LinkSetup setup = TcpSetup(rogue.port(), kTimeoutMs);
        LinkHandle handle = 0;
        ASSERT_EQ(LinkConnect(&handle, &setup, 0, nullptr), LINK_OK);
        int32_t regs[22];
        // Reading 22 registers gives a sound reply of 53 bytes: 7 header bytes, the function, the
        // byte count and 44 data bytes.
        EXPECT_EQ(LinkReadRegisters(handle, 'R', 100, 22, regs), c.result);
        EXPECT_EQ(IsOpen(handle), c.staysOpen);
        if (!c.staysOpen) {
            // A closed channel answers at once, without another timeout.
            EXPECT_EQ(LinkReadRegisters(handle, 'R', 100, 22, regs), LINK_ERR_BAD_HANDLE);
        }
        // Disconnect is called even on a channel the driver has already closed.
        LinkDisconnect(handle, 0, nullptr);
    }
};

TEST_F(RogueTest, RepliesThatAreWrongLateOrMissing) {
    // Patch offsets: 1 is the transaction id low byte, 3 the protocol id low byte, 5 the length
    // low byte, 6 the unit id, 7 the function and 8 the byte count. A byte count of 46 against 44
    // data bytes makes the driver wait for bytes that never come, so it times out rather than
    // rejecting the reply. Exception replies are well-formed, so those channels stay open.
    const Case cases[] = {
        {"sound reply", Sound, LINK_OK, true},
        {"black hole after connect", [](const Bytes&, const Bytes&) { return Answer{}; },
         LINK_ERR_TIMEOUT, false},
        {"closed mid-poll",
         [](const Bytes&, const Bytes&) {
             // Sends nothing, then closes normally, so the driver sees the peer end the connection
             // while it waits.
             return Answer{{}, 0, 0, Then::Close};
         },
         LINK_ERR_LINK_LOST, false},
        {"reset mid-poll",
         [](const Bytes&, const Bytes&) {
             return Answer{{}, 0, 0, Then::Reset};
         },
         LINK_ERR_LINK_LOST, false},
        {"reply after the timeout",
         [](const Bytes&, const Bytes& sound) {
             // With only a delay set, the sound reply leaves 500 ms after the request, 200 ms past
             // the timeout.
             return Answer{sound, int(kTimeoutMs) + 200};
         },
         LINK_ERR_TIMEOUT, false},
        {"reply dribbled past the timeout",
         [](const Bytes&, const Bytes& sound) {
             // At 40 ms per byte, the 53-byte reply takes about 2.1 s, far past the 300 ms
             // timeout, even though bytes keep arriving.
             return Answer{sound, 0, 40};
         },
         LINK_ERR_TIMEOUT, false},
        {"half a reply, then silence",
         [](const Bytes&, const Bytes& sound) {
             // Sends 20 of the 53 bytes and keeps the connection open, so the driver must time out
             // on a partial frame.
             return Answer{Bytes(sound.begin(), sound.begin() + 20)};
         },
         LINK_ERR_TIMEOUT, false},
        {"trailing bytes",
         [](const Bytes&, const Bytes& sound) {
             // Two zero bytes are appended beyond the framed reply; the driver must reject them as
             // a bad reply.
             Bytes b = sound;
             b.push_back(0);
             b.push_back(0);
             return Answer{b};
         },
         LINK_ERR_BAD_REPLY, false},
        {"wrong transaction id", Patch(1, 1), LINK_ERR_BAD_REPLY, false},
        {"protocol id not 0", Patch(3, 1), LINK_ERR_BAD_REPLY, false},
        {"header length that lies", Patch(5, -2), LINK_ERR_BAD_REPLY, false},
        {"other unit", Patch(6, 1), LINK_ERR_BAD_REPLY, false},
        {"wrong function", Patch(7, 1), LINK_ERR_BAD_REPLY, false},
        {"byte count larger than the data", Patch(8, 2), LINK_ERR_TIMEOUT, false},
        {"byte count smaller than the data", Patch(8, -2), LINK_ERR_BAD_REPLY, false},
        {"exception 1", Exception(1), LINK_ERR_MB_ILLEGAL_FUNCTION, true},
        {"exception 2", Exception(2), LINK_ERR_MB_ILLEGAL_ADDRESS, true},
        {"exception 3", Exception(3), LINK_ERR_MB_ILLEGAL_VALUE, true},
        {"exception 4", Exception(4), LINK_ERR_MB_DEVICE_FAILURE, true},
        {"exception 5", Exception(5), LINK_ERR_MB_ACKNOWLEDGE, true},
        {"exception 6", Exception(6), LINK_ERR_MB_DEVICE_BUSY, true},
        {"exception 7", Exception(7), LINK_ERR_MB_EXCEPTION, true},
        {"exception 8", Exception(8), LINK_ERR_MB_PARITY, true},
        {"exception 10", Exception(10), LINK_ERR_MB_GATEWAY_PATH, true},
        {"exception 11", Exception(11), LINK_ERR_MB_GATEWAY_TARGET, true},
        {"exception 0x42", Exception(0x42), LINK_ERR_MB_EXCEPTION, true},
    };
    // SCOPED_TRACE in check labels any failure with the case that caused it.
    for (const Case& c : cases) check(c);
}

// Every request to this rogue gets the same exception, so each command and clock call below meets
// it.
TEST_F(RogueTest, APlcWithoutTheCommandBlockDoesNotSupportCommands) {
    const struct {
        uint8_t exception;
        LinkResult result;
    } cases[] = {{1, LINK_ERR_NOT_SUPPORTED},
                 {2, LINK_ERR_NOT_SUPPORTED},
                 {3, LINK_ERR_MB_ILLEGAL_VALUE},
                 {6, LINK_ERR_PLC_BUSY}};
    // Codes 1 and 2 become LINK_ERR_NOT_SUPPORTED, 3 stays an illegal value and 6 becomes
    // LINK_ERR_PLC_BUSY.
    for (const auto& c : cases) {
        SCOPED_TRACE(int(c.exception));
        RogueServer rogue(Exception(c.exception));
        LinkSetup setup = TcpSetup(rogue.port(), kTimeoutMs);
        LinkHandle handle = 0;
        ASSERT_EQ(LinkConnect(&handle, &setup, 0, nullptr), LINK_OK);
        EXPECT_EQ(LinkRun(handle, 0), c.result);
        EXPECT_EQ(LinkStop(handle, 0), c.result);
        EXPECT_EQ(LinkRestart(handle, 0, 1), c.result);
        EXPECT_EQ(LinkClear(handle, 'A'), c.result);
        LinkClock clock;
        if (c.exception != 6) {
            EXPECT_EQ(LinkReadClock(handle, &clock), c.result);
            EXPECT_EQ(LinkWriteClock(handle, &clock), c.result);
        }
        // None of these exceptions closes the channel.
        EXPECT_TRUE(IsOpen(handle));
        LinkDisconnect(handle, 0, nullptr);
    }
}

// Another PLC's run state is read only where the setup says it keeps the command word; a
// PLC that does not say it is toravel-plc (an exception to function 17, or no answer at
// all) is not asked. A read that meets no answer leaves the channel open: its late answer
// is recognised and dropped.
TEST_F(RogueTest, TheRunStateIsReadOnlyWhereKeptAndItsTimeoutKeepsTheChannel) {
    // Matches a read of holding registers (function 3) whose start address, big-endian in bytes 8
    // and 9, is 60000.
    const auto commandWord = [](const Bytes& request) {
        return request[7] == 3 && ((request[8] << 8) | request[9]) == 60000;
    };
    // Function 17 (0x11) is either ignored or answered with exception 1.
    for (const bool silentToWhoAreYou : {false, true}) {
        SCOPED_TRACE(silentToWhoAreYou ? "silent to function 17" : "exception to function 17");
        // The lambda holds silentToWhoAreYou by reference; the rogue is destroyed at the end of
        // each pass, so the reference never outlives the loop variable.
        RogueServer rogue([&](const Bytes& request, const Bytes& sound) {
            if (request[7] == 0x11)
                return silentToWhoAreYou ? Answer{} : Exception(1)(request, sound);
            // Only the command-word read is answered late, at 500 ms; every other request gets its
            // sound reply at once.
            return Answer{sound, commandWord(request) ? int(kTimeoutMs) + 200 : 0};
        });
        // One rogue serves all three setups in turn; each connection ends with LinkDisconnect
        // before the next is accepted.
        for (uint32_t source : {uint32_t{LINK_RUNSTATE_REPORTED}, uint32_t{LINK_RUNSTATE_NEVER},
                                uint32_t{LINK_RUNSTATE_COMMAND}}) {
            SCOPED_TRACE(source);
            LinkSetup setup = TcpSetup(rogue.port(), kTimeoutMs);
            setup.RunState = source;
            LinkHandle handle = 0;
            ASSERT_EQ(LinkConnect(&handle, &setup, 0, nullptr), LINK_OK);
            // -1 shows that LinkRunState left running untouched.
            int32_t running = -1;
            const LinkResult result = LinkRunState(handle, &running);
            if (source != LINK_RUNSTATE_COMMAND) {
                EXPECT_EQ(result, LINK_ERR_NOT_SUPPORTED);  // nothing asked of the PLC
            } else {
                EXPECT_EQ(result, LINK_ERR_TIMEOUT);
            }
            EXPECT_EQ(running, -1);
            EXPECT_TRUE(IsOpen(handle));
            // A late answer arrives while the next read waits for its own.
            int32_t regs[22] = {};
            // In the command case, the server sends the late command-word reply first and only
            // then answers this read. The driver must drop the stale frame and still return 6 from
            // register 10.
            EXPECT_EQ(LinkReadRegisters(handle, 'R', 10, 1, regs), LINK_OK);
            EXPECT_EQ(regs[0], 6);
            // A second read shows that nothing stale is left in the stream.
            EXPECT_EQ(LinkReadRegisters(handle, 'R', 10, 1, regs), LINK_OK);
            EXPECT_TRUE(IsOpen(handle));
            LinkDisconnect(handle, 0, nullptr);
        }
    }
}

// Byte 11 lies in the fields a write reply echoes from the request, so the echo no longer matches
// what was written.
TEST_F(RogueTest, AWriteEchoThatDiffersClosesTheChannel) {
    RogueServer rogue(Patch(11, 1));
    LinkSetup setup = TcpSetup(rogue.port(), kTimeoutMs);
    LinkHandle handle = 0;
    ASSERT_EQ(LinkConnect(&handle, &setup, 0, nullptr), LINK_OK);
    EXPECT_EQ(LinkWriteFlag(handle, 'F', 600, 1, "1"), LINK_ERR_BAD_REPLY);
    EXPECT_FALSE(IsOpen(handle));
    LinkDisconnect(handle, 0, nullptr);
}

TEST_F(RogueTest, AConnectThatIsNeverAnsweredTimesOut) {
    // A listener whose accept queue is full drops further connection requests, so the
    // station's connect gets no answer at all.
    const int listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a = testnet::Loopback(0);
    ASSERT_EQ(::bind(listener, reinterpret_cast<sockaddr*>(&a), sizeof a), 0);
    // A backlog of 0 keeps the accept queue as short as the kernel allows.
    ASSERT_EQ(::listen(listener, 0), 0);
    socklen_t len = sizeof a;
    ::getsockname(listener, reinterpret_cast<sockaddr*>(&a), &len);
    std::vector<int> fillers;
    bool full = false;
    // Each filler is a non-blocking connect. Up to 8 are tried, stopping at the first that does
    // not complete.
    for (int i = 0; i < 8 && !full; ++i) {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0);
        fillers.push_back(fd);
        ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        pollfd p{fd, POLLOUT, 0};
        // A poll that returns 0 means the connect was not accepted within 200 ms, so the queue is
        // taken as full.
        full = ::poll(&p, 1, 200) == 0;
    }
    if (full) {
        LinkSetup setup = TcpSetup(ntohs(a.sin_port), kTimeoutMs);
        LinkHandle handle = 0;
        // With the queue full, the driver's connect gets no answer and must give up within its
        // timeout.
        EXPECT_EQ(LinkConnect(&handle, &setup, 0, nullptr), LINK_ERR_CONNECT);
    }
    for (int fd : fillers) ::close(fd);
    ::close(listener);
    // The skip comes after the cleanup, so the sockets are closed in either case.
    if (!full) GTEST_SKIP() << "this kernel answers connects beyond the accept queue";
}

}  // namespace
