// The server's reply to single requests, and the framing of a connection's byte stream.
#include <gtest/gtest.h>

#include "modbus/Crc16.h"
#include "modbus/ModbusFrames.h"
#include "softplc/SoftPlc.h"
#include "softplc/server/ModbusReply.h"

namespace {

using softplc::server::ModbusSlave;
using softplc::server::ServerMap;
using Bytes = std::vector<uint8_t>;

// The version the build gives toravel-plc.
constexpr const char* kVersion = TORAVEL_PLC_VERSION;

// Fixture whose memory holds known values for every test: R10 = 6, R200 = 0x12345678, R201 = -2,
// and coils 600 and 609 set, so expected replies can be written out byte for byte.
class ReplyTest : public ::testing::Test {
  protected:
    ReplyTest() {
        // The wall clock is fixed, so nothing the server takes from the time of day differs
        // between runs.
        plc.setWallClock([] { return int64_t{1700000000}; });
        plc.memory().reg(10) = 6;
        plc.memory().reg(200) = 0x12345678;
        plc.memory().reg(201) = -2;
        plc.memory().setFlag(600, true);
        plc.memory().setFlag(609, true);
    }
    // Every request here is answered as unit 1.
    Bytes reply(const Bytes& pdu) { return slave.replyPdu(pdu.data(), pdu.size(), 1); }

    softplc::SoftPlc plc;
    ModbusSlave slave{plc, ServerMap{}};
};

// Register n is served as holding registers 2n and 2n+1, high word first: 0x0190 = 400 is R200,
// giving 0x1234 0x5678, and R201 = -2 gives 0xFFFF 0xFFFE. Starting at 0x0191 = 401 yields R200's
// low word, then R201's high word.
TEST_F(ReplyTest, ReadsRegistersAsHighWordFirstPairs) {
    EXPECT_EQ(reply({0x03, 0x00, 20, 0x00, 2}), (Bytes{0x03, 4, 0, 0, 0, 6}));
    EXPECT_EQ(reply({0x03, 0x01, 0x90, 0x00, 4}),
              (Bytes{0x03, 8, 0x12, 0x34, 0x56, 0x78, 0xFF, 0xFF, 0xFF, 0xFE}));
    // A read may start on the low word of a register.
    EXPECT_EQ(reply({0x03, 0x01, 0x91, 0x00, 2}), (Bytes{0x03, 4, 0x56, 0x78, 0xFF, 0xFF}));
}

// Only the last ServerMap field differs from the default map here; with it each register's words
// swap. So R200 reads 0x5678 0x1234, and writing 0x0001 0x0002 to R201 stores 0x00020001.
TEST_F(ReplyTest, LowWordFirstSwapsTheWordsOfEachRegister) {
    ModbusSlave low(plc, ServerMap{0, 0, 60000, true});
    const Bytes pdu{0x03, 0x01, 0x90, 0x00, 2};
    EXPECT_EQ(low.replyPdu(pdu.data(), pdu.size(), 1), (Bytes{0x03, 4, 0x56, 0x78, 0x12, 0x34}));
    const Bytes write{0x10, 0x01, 0x92, 0x00, 2, 4, 0x00, 0x01, 0x00, 0x02};
    EXPECT_EQ(low.replyPdu(write.data(), write.size(), 1), (Bytes{0x10, 0x01, 0x92, 0x00, 2}));
    EXPECT_EQ(plc.memory().reg(201), 0x00020001);
}

// Ten coils from 0x0258 = 600 need two bytes: coil 600 is bit 0 of the first byte (0x01), and coil
// 609 = 600 + 8 + 1 is bit 1 of the second (0x02).
TEST_F(ReplyTest, ReadsFlagsAsCoilsPackedLowBitFirst) {
    // Coils 600..609: 600 and 609 set.
    EXPECT_EQ(reply({0x01, 0x02, 0x58, 0x00, 10}), (Bytes{0x01, 2, 0x01, 0x02}));
}

// Address 0x0267 is coil 615; 0xFF00 sets it and 0x0000 clears it, and each reply echoes the
// request.
TEST_F(ReplyTest, WritesReachTheMemory) {
    EXPECT_EQ(reply({0x05, 0x02, 0x67, 0xFF, 0x00}), (Bytes{0x05, 0x02, 0x67, 0xFF, 0x00}));
    EXPECT_TRUE(plc.memory().flag(615));
    EXPECT_EQ(reply({0x05, 0x02, 0x67, 0x00, 0x00}), (Bytes{0x05, 0x02, 0x67, 0x00, 0x00}));
    EXPECT_FALSE(plc.memory().flag(615));

    // Nine coils from 0x0262 = 610 with bytes 0x05 0x01: bits 0 and 2 set coils 610 and 612, bit 0
    // of the second byte sets 618, and 611 stays clear.
    EXPECT_EQ(reply({0x0F, 0x02, 0x62, 0x00, 9, 2, 0x05, 0x01}),
              (Bytes{0x0F, 0x02, 0x62, 0x00, 9}));
    EXPECT_EQ(plc.memory().flag(610) + plc.memory().flag(612) + plc.memory().flag(618), 3);
    EXPECT_FALSE(plc.memory().flag(611));

    // The written words 0x0000 0x0258 put 600 into R200.
    EXPECT_EQ(reply({0x10, 0x01, 0x90, 0x00, 2, 4, 0x00, 0x00, 0x02, 0x58}),
              (Bytes{0x10, 0x01, 0x90, 0x00, 2}));
    EXPECT_EQ(plc.memory().reg(200), 600);
}

// Address 0x0191 is R200's low word, so writing 0xABCD keeps the high 0x1234. Writing 0 to 0x0190
// then clears only the high word, leaving 0x0000ABCD.
TEST_F(ReplyTest, SingleWordWriteKeepsTheOtherHalfOfTheRegister) {
    EXPECT_EQ(reply({0x06, 0x01, 0x91, 0xAB, 0xCD}), (Bytes{0x06, 0x01, 0x91, 0xAB, 0xCD}));
    EXPECT_EQ(plc.memory().reg(200), 0x1234ABCD);
    EXPECT_EQ(reply({0x06, 0x01, 0x90, 0x00, 0x00}), (Bytes{0x06, 0x01, 0x90, 0x00, 0x00}));
    EXPECT_EQ(plc.memory().reg(200), 0x0000ABCD);
}

// One request that must be refused, and the exception code expected for it.
struct BadRequest {
    const char* what;
    Bytes pdu;
    uint8_t exception;
};

// The codes follow standard Modbus: 1 for an unserved function, 2 for an address outside what is
// served, and 3 for a bad quantity, byte count or value. Examples are 126 registers (more than
// 125), 2001 coils, 0x2000 past the map, or a clock write that covers only part of the clock
// words.
TEST_F(ReplyTest, MalformedRequestsGetTheRightException) {
    const BadRequest cases[] = {
        {"unknown function", {0x2B, 0x0E, 0x01, 0x00}, 1},
        {"read input registers is not served", {0x04, 0x00, 0x00, 0x00, 1}, 1},
        {"function code only", {0x03}, 3},
        {"read with a trailing byte", {0x03, 0x00, 0x00, 0x00, 1, 0}, 3},
        {"register quantity 0", {0x03, 0x00, 0x00, 0x00, 0}, 3},
        {"register quantity 126", {0x03, 0x00, 0x00, 0x00, 126}, 3},
        {"coil quantity 0", {0x01, 0x00, 0x00, 0x00, 0}, 3},
        {"coil quantity 2001", {0x01, 0x00, 0x00, 0x07, 0xD1}, 3},
        {"coils past the map", {0x01, 0x20, 0x00, 0x00, 1}, 2},
        {"coil block reaching past the map", {0x01, 0x1F, 0xFF, 0x00, 2}, 2},
        {"registers past the map", {0x03, 0x20, 0x00, 0x00, 1}, 2},
        {"register block reaching past the map", {0x03, 0x1F, 0xFE, 0x00, 4}, 2},
        {"between map and command block", {0x03, 0xEA, 0x5F, 0x00, 1}, 2},
        {"past the command block", {0x03, 0xEA, 0x66, 0x00, 3}, 2},
        {"top of the address space", {0x03, 0xFF, 0xFF, 0x00, 125}, 2},
        {"single coil value 0x1234", {0x05, 0x02, 0x58, 0x12, 0x34}, 3},
        {"single coil value 0x00FF", {0x05, 0x02, 0x58, 0x00, 0xFF}, 3},
        {"single coil past the map", {0x05, 0x20, 0x00, 0xFF, 0x00}, 2},
        {"coil byte count too small", {0x0F, 0x00, 0x00, 0x00, 9, 1, 0xFF}, 3},
        {"coil byte count larger than sent", {0x0F, 0x00, 0x00, 0x00, 8, 2, 0xFF}, 3},
        {"coil write quantity 0", {0x0F, 0x00, 0x00, 0x00, 0, 0}, 3},
        {"register byte count odd", {0x10, 0x00, 0x00, 0x00, 1, 3, 0, 0, 0}, 3},
        {"register byte count not 2 x quantity", {0x10, 0x00, 0x00, 0x00, 2, 2, 0, 0}, 3},
        {"register write quantity 124", {0x10, 0x00, 0x00, 0x00, 124, 248}, 3},
        {"register write past the map", {0x10, 0x1F, 0xFF, 0x00, 2, 4, 0, 0, 0, 0}, 2},
        {"unknown command", {0x10, 0xEA, 0x60, 0x00, 2, 4, 0x00, 0x09, 0x00, 0x00}, 3},
        {"restart neither cold nor warm", {0x10, 0xEA, 0x60, 0x00, 2, 4, 0x00, 3, 0x00, 2}, 3},
        {"clear of an unknown medium", {0x10, 0xEA, 0x60, 0x00, 2, 4, 0x00, 4, 0x00, 'X'}, 3},
        {"half a clock", {0x10, 0xEA, 0x62, 0x00, 3, 6, 0x07, 0xE8, 0, 1, 0, 1}, 2},
        {"clock and command together", {0x10, 0xEA, 0x61, 0x00, 2, 4, 0, 0, 0x07, 0xE8}, 2},
        {"clock with month 13",
         {0x10, 0xEA, 0x62, 0x00, 6, 12, 0x07, 0xE8, 0, 13, 0, 1, 0, 0, 0, 0, 0, 0},
         3},
    };
    // Each reply is the function code with bit 7 set plus the code, and R200 must be unchanged, so
    // no refused write lands even in part.
    for (const BadRequest& c : cases) {
        const int32_t r200 = plc.memory().reg(200);
        EXPECT_EQ(reply(c.pdu), (Bytes{static_cast<uint8_t>(c.pdu[0] | 0x80), c.exception}))
            << c.what;
        EXPECT_EQ(plc.memory().reg(200), r200) << c.what;
    }
    // Refused command-block writes, including the restart and clear cases, must not stop the PLC.
    EXPECT_TRUE(plc.isRunning());
}

// The command block starts at 0xEA60, with the command word there and its argument at 0xEA61.
// Command 2 stops the PLC, 1 runs it, 3 with argument 1 is accepted as a restart, and 4 with 'R'
// clears the registers.
TEST_F(ReplyTest, CommandBlockRunsCommandsAndCarriesTheClock) {
    // Stop, then the command word reads 0.
    EXPECT_EQ(reply({0x10, 0xEA, 0x60, 0x00, 2, 4, 0, 2, 0, 0}),
              (Bytes{0x10, 0xEA, 0x60, 0x00, 2}));
    EXPECT_FALSE(plc.isRunning());
    // After a command is carried out, the command word reads back as 0.
    EXPECT_EQ(reply({0x03, 0xEA, 0x60, 0x00, 1}), (Bytes{0x03, 2, 0, 0}));
    // Argument first, then the command word alone.
    EXPECT_EQ(reply({0x06, 0xEA, 0x61, 0, 'R'}), (Bytes{0x06, 0xEA, 0x61, 0, 'R'}));
    // The argument may be written first, separately; a single write of the command word then uses
    // it. Here the clear sets R200 to 0.
    EXPECT_EQ(reply({0x06, 0xEA, 0x60, 0, 4}), (Bytes{0x06, 0xEA, 0x60, 0, 4}));
    EXPECT_EQ(plc.memory().reg(200), 0);
    EXPECT_EQ(reply({0x10, 0xEA, 0x60, 0x00, 2, 4, 0, 1, 0, 0}),
              (Bytes{0x10, 0xEA, 0x60, 0x00, 2}));
    EXPECT_TRUE(plc.isRunning());
    EXPECT_EQ(reply({0x10, 0xEA, 0x60, 0x00, 2, 4, 0, 3, 0, 1}),
              (Bytes{0x10, 0xEA, 0x60, 0x00, 2}));

    // The clock is six words from 0xEA62, year first and then month as in the month-13 case.
    // Reading them back gives the values set.
    const Bytes setClock{0x10, 0xEA, 0x62, 0x00, 6, 12, 0x07, 0xEF, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9};
    EXPECT_EQ(reply(setClock), (Bytes{0x10, 0xEA, 0x62, 0x00, 6}));
    EXPECT_EQ(reply({0x03, 0xEA, 0x62, 0x00, 6}),
              (Bytes{0x03, 12, 0x07, 0xEF, 0, 5, 0, 6, 0, 7, 0, 8, 0, 9}));
}

// The MBAP header echoes transaction 0xBEEF, protocol 0 and unit 0x11. Its length becomes 7: the
// unit byte plus the six-byte PDU.
TEST_F(ReplyTest, FrameRepliesCarryTransactionAndUnit) {
    const Bytes request{0xBE, 0xEF, 0, 0, 0, 6, 0x11, 0x03, 0, 20, 0, 2};
    EXPECT_EQ(slave.replyAdu(request.data(), request.size()),
              (Bytes{0xBE, 0xEF, 0, 0, 0, 7, 0x11, 0x03, 4, 0, 0, 0, 6}));
}

TEST_F(ReplyTest, UnitIdsOverTcpAndFunctionCodesOfExceptions) {
    const auto request = [](uint8_t unit, uint8_t function) {
        // A TCP frame for unit and function that reads R10; the reply r10 answers it, with only
        // the unit byte varied.
        return Bytes{0, 9, 0, 0, 0, 6, unit, function, 0, 20, 0, 2};
    };
    const Bytes r10{0, 9, 0, 0, 0, 7, 0, 0x03, 4, 0, 0, 0, 6};
    const auto answer = [&](uint8_t unit) {
        Bytes a = r10;
        a[6] = unit;
        return a;
    };
    // Exception 11 (0x0B) on function 0x83 is the standard gateway code for a target that did not
    // respond. Length 3 counts the unit, function and code.
    const auto noTarget = [](uint8_t unit) { return Bytes{0, 9, 0, 0, 0, 3, unit, 0x83, 11}; };
    const struct {
        const char* what;
        int serverUnit;  // --unit, 0 when not given
        Bytes request;
        Bytes reply;  // empty: the connection is closed
    } cases[] = {
        {"without --unit every unit is answered", 0, request(17, 3), answer(17)},
        {"the unit given", 5, request(5, 3), answer(5)},
        {"unit 0 addresses the server itself", 5, request(0, 3), answer(0)},
        {"unit 255 addresses the server itself", 5, request(255, 3), answer(255)},
        {"another unit: no answer from the target", 5, request(6, 3), noTarget(6)},
        {"function code 0x83 closes", 0, request(1, 0x83), {}},
        {"function code 0xFF closes", 5, request(5, 0xFF), {}},
    };
    // An empty expected reply means TcpReply returns nothing, which the server takes as closing
    // the connection.
    for (const auto& c : cases) {
        EXPECT_EQ(
            softplc::server::TcpReply(slave, c.serverUnit, c.request.data(), c.request.size()),
            c.reply)
            << c.what;
    }
    // On a serial line a function code of 128 or more is ignored like noise.
    EXPECT_TRUE(softplc::server::RtuReply(slave, 1, {1, 0x83, 0, 20, 0, 2}).empty());
    // The same frame with function 3 is answered, so only the high function code causes the
    // silence.
    EXPECT_FALSE(softplc::server::RtuReply(slave, 1, {1, 0x03, 0, 20, 0, 2}).empty());
}

// Function 17: the unit id answered as, the run indicator, and who answers.
TEST_F(ReplyTest, ReportServerIdGivesTheUnitTheRunStateAndTheName) {
    // Builds a function 17 reply: a byte count, then the unit answered as, then 0xFF when running
    // or 0x00 when stopped, then the name. The count is size - 2, since it leaves out the function
    // and count bytes.
    const auto whoAs = [&](uint8_t unit, bool running) {
        Bytes out{0x11, 0, unit, static_cast<uint8_t>(running ? 0xFF : 0x00)};
        const std::string name = std::string("toravel-plc ") + kVersion;
        out.insert(out.end(), name.begin(), name.end());
        out[1] = static_cast<uint8_t>(out.size() - 2);
        return out;
    };
    EXPECT_EQ(slave.replyPdu(Bytes{0x11}.data(), 1, 7), whoAs(7, true));
    plc.stop();
    EXPECT_EQ(slave.replyPdu(Bytes{0x11}.data(), 1, 7), whoAs(7, false));
    plc.run();
    // Function 17 with any data byte is refused with exception 3.
    EXPECT_EQ(reply({0x11, 0x00}), (Bytes{0x91, 3}));  // the request has no data

    // The unit it answers as: over TCP the request's unit without --unit, else the unit
    // given, also to the ids 0 and 255 that address the server itself; on a line its unit.
    const struct {
        int serverUnit;
        uint8_t requestUnit;
        uint8_t answersAs;
    } cases[] = {{0, 1, 1}, {0, 0, 0}, {0, 255, 255}, {5, 5, 5}, {5, 0, 5}, {5, 255, 5}};
    for (const auto& c : cases) {
        const Bytes adu{0, 9, 0, 0, 0, 2, c.requestUnit, 0x11};
        const Bytes got = softplc::server::TcpReply(slave, c.serverUnit, adu.data(), adu.size());
        // More than nine bytes means the seven-byte MBAP header and at least the function, count
        // and unit are present before the PDU is compared.
        ASSERT_GT(got.size(), 9u);
        EXPECT_EQ(Bytes(got.begin() + 7, got.end()), whoAs(c.answersAs, true))
            << "--unit " << c.serverUnit << ", request for " << int(c.requestUnit);
        // The header keeps the request's unit even when the PDU names the server's own unit.
        EXPECT_EQ(got[6], c.requestUnit);
    }
    const Bytes rtu = softplc::server::RtuReply(slave, 9, {9, 0x11});
    Bytes expected{9};
    const Bytes pdu = whoAs(9, true);
    expected.insert(expected.end(), pdu.begin(), pdu.end());
    // Over RTU the frame is unit 9, the same PDU, and the CRC.
    EXPECT_EQ(rtu, modbus::WithCrc(expected));
    // What the station's reply check makes of it.
    const modbus::ReplyCheck check = modbus::CheckReply(
        modbus::ReportServerId(), modbus::Transport::Rtu, 0, 9, rtu.data(), rtu.size());
    EXPECT_EQ(check.verdict, modbus::ReplyCheck::Verdict::Answer);
    // The station's check yields the PDU without its function and byte count, hence the offset of
    // 2.
    EXPECT_EQ(check.data, Bytes(pdu.begin() + 2, pdu.end()));
}

// The answers: unit, PDU and CRC for our unit, nothing for another unit or a broadcast.
TEST(RtuReplyTest, AnswersOwnUnitOnlyAndCarriesOutBroadcastsSilently) {
    // Reads R10 (holding registers 20 and 21) and writes 0x00010203 to R11 (22 and 23), both for
    // unit 1.
    const Bytes kReadR10{1, 0x03, 0x00, 20, 0x00, 2};
    const Bytes kWriteR11{1, 0x10, 0x00, 22, 0x00, 2, 4, 0x00, 0x01, 0x02, 0x03};
    softplc::SoftPlc plc;
    plc.memory().reg(10) = 6;
    softplc::server::ModbusSlave slave(plc, {});

    const Bytes reply = softplc::server::RtuReply(slave, 1, kReadR10);
    EXPECT_EQ(reply, modbus::WithCrc({1, 0x03, 4, 0, 0, 0, 6}));

    Bytes otherUnit = kReadR10;
    otherUnit[0] = 2;
    EXPECT_TRUE(softplc::server::RtuReply(slave, 1, otherUnit).empty());

    Bytes otherUnitWrite = kWriteR11;
    otherUnitWrite[0] = 7;
    EXPECT_TRUE(softplc::server::RtuReply(slave, 1, otherUnitWrite).empty());
    EXPECT_EQ(plc.memory().reg(11), 0) << "a write for another unit must not land here";

    Bytes broadcast = kWriteR11;
    broadcast[0] = 0;
    // Unit 0 is a broadcast: the write is carried out but gets no reply.
    EXPECT_TRUE(softplc::server::RtuReply(slave, 1, broadcast).empty());
    EXPECT_EQ(plc.memory().reg(11), 0x00010203);

    // An unknown function for this unit gets exception 1 with a CRC.
    EXPECT_EQ(softplc::server::RtuReply(slave, 1, Bytes{1, 0x2B, 0x0E, 0x01, 0x00}),
              modbus::WithCrc({1, 0x2B | 0x80, 1}));
    // A frame holding only a unit byte gets no reply.
    EXPECT_TRUE(softplc::server::RtuReply(slave, 1, {1}).empty());
}

}  // namespace
