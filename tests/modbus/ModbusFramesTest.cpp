// Checking a PLC's reply against the request it answers.
#include <gtest/gtest.h>

#include "modbus/Crc16.h"
#include "modbus/ModbusFrames.h"

namespace {

using namespace modbus;
using Verdict = ReplyCheck::Verdict;
using Bytes = std::vector<uint8_t>;

// The default transaction id 0x0102 and unit 1 match the leading bytes 1, 2 and the unit byte 1 of
// the hand-written replies below. An empty reply goes in with size 0.
ReplyCheck Tcp(const Request& request, const Bytes& reply, uint16_t tid = 0x0102,
               uint8_t unit = 1) {
    return CheckReply(request, Transport::Tcp, tid, unit, reply.data(), reply.size());
}

TEST(ModbusFramesTest, RequestsOnTheWire) {
    // The TCP header is the transaction id, a protocol id of 0, and a length of 6: the unit plus
    // the 5-byte PDU. The address 200 and the quantity 44 follow big-endian.
    EXPECT_EQ(TcpAdu(0x0102, 1, ReadHoldingRegisters(200, 44)),
              (Bytes{1, 2, 0, 0, 0, 6, 1, 0x03, 0, 200, 0, 44}));
    // Addresses go high byte first: 670 is 0x029E and 600 is 0x0258. Writing a coil on sends
    // 0xFF00.
    EXPECT_EQ(ReadCoils(670, 22).pdu, (Bytes{0x01, 0x02, 0x9E, 0, 22}));
    EXPECT_EQ(WriteSingleCoil(600, true).pdu, (Bytes{0x05, 0x02, 0x58, 0xFF, 0x00}));
    // The 9 flags pack low bit first. "10100000" sets bits 0 and 2, giving 0x05, and the ninth '1'
    // gives 0x01, so the byte count is 2.
    EXPECT_EQ(WriteMultipleCoils(610, "101000001", 9).pdu,
              (Bytes{0x0F, 0x02, 0x62, 0, 9, 2, 0x05, 0x01}));
    const uint16_t words[] = {0x0102, 0xFFFE};
    EXPECT_EQ(WriteMultipleRegisters(400, words, 2).pdu,
              (Bytes{0x10, 0x01, 0x90, 0, 2, 4, 0x01, 0x02, 0xFF, 0xFE}));
    // The well-known example frame: unit 1, read 2 holding registers from 0.
    EXPECT_EQ(RtuAdu(1, ReadHoldingRegisters(0, 2)), (Bytes{1, 3, 0, 0, 0, 2, 0xC4, 0x0B}));
}

// With the high word first, -2 splits into 0xFFFF, 0xFFFE. With the low word first, 0x12345678
// splits into 0x5678, 0x1234. Each join gives back the original value.
TEST(ModbusFramesTest, WordOrder) {
    uint16_t words[2];
    SplitRegister(-2, false, words);
    EXPECT_EQ(words[0], 0xFFFF);
    EXPECT_EQ(words[1], 0xFFFE);
    EXPECT_EQ(JoinRegister(words, false), -2);
    SplitRegister(0x12345678, true, words);
    EXPECT_EQ(words[0], 0x5678);
    EXPECT_EQ(words[1], 0x1234);
    EXPECT_EQ(JoinRegister(words, true), 0x12345678);
}

TEST(ModbusFramesTest, AGoodReplyHandsOverItsData) {
    // A length of 7 counts the unit, function, byte count and 4 data bytes. Only the 4 data bytes
    // are handed over, without the byte count.
    const ReplyCheck regs =
        Tcp(ReadHoldingRegisters(20, 2), {1, 2, 0, 0, 0, 7, 1, 0x03, 4, 0, 0, 0, 6});
    EXPECT_EQ(regs.verdict, Verdict::Answer);
    EXPECT_FALSE(regs.closeLink());
    EXPECT_EQ(regs.data, (Bytes{0, 0, 0, 6}));
    const ReplyCheck echo =
        Tcp(WriteSingleCoil(600, true), {1, 2, 0, 0, 0, 6, 1, 0x05, 0x02, 0x58, 0xFF, 0x00});
    EXPECT_EQ(echo.verdict, Verdict::Answer);
    // Six bytes are the 4 bytes of the reply plus the 2 CRC bytes that WithCrc appends. Reading 3
    // coils gives one data byte.
    const ReplyCheck rtu =
        CheckReply(ReadCoils(0, 3), Transport::Rtu, 0, 7, WithCrc({7, 0x01, 1, 0x05}).data(), 6);
    EXPECT_EQ(rtu.verdict, Verdict::Answer);
    EXPECT_EQ(rtu.data, Bytes{0x05});
}

TEST(ModbusFramesTest, ExceptionsKeepTheChannelOpen) {
    for (const uint8_t code : {1, 2, 3, 4, 5, 11, 0}) {
        // Function 0x81 is read coils (0x01) with the high bit set. Each listed code, 0 included,
        // comes back unchanged in exception.
        const ReplyCheck check = Tcp(ReadCoils(0, 1), {1, 2, 0, 0, 0, 3, 1, 0x81, code});
        EXPECT_EQ(check.verdict, Verdict::Exception) << int(code);
        EXPECT_FALSE(check.closeLink());
        EXPECT_EQ(check.exception, code);
    }
}

// Each reply below differs from an accepted one in a single field. For example, a byte count of 2
// cannot hold 2 registers, which need 4 bytes, and a count of 6 is followed by only 4 bytes.
TEST(ModbusFramesTest, RepliesThatDoNotAnswerTheRequestCloseTheChannel) {
    const Request read = ReadHoldingRegisters(20, 2);
    const Request write = WriteSingleCoil(600, true);
    const struct {
        const char* what;
        // The reference binds to read or write, which outlive the array.
        const Request& request;
        Bytes reply;
    } cases[] = {
        {"wrong transaction id", read, {1, 3, 0, 0, 0, 7, 1, 0x03, 4, 0, 0, 0, 6}},
        {"protocol id not 0", read, {1, 2, 0, 1, 0, 7, 1, 0x03, 4, 0, 0, 0, 6}},
        {"header length too long", read, {1, 2, 0, 0, 0, 8, 1, 0x03, 4, 0, 0, 0, 6}},
        {"header length too short", read, {1, 2, 0, 0, 0, 6, 1, 0x03, 4, 0, 0, 0, 6}},
        {"other unit", read, {1, 2, 0, 0, 0, 7, 2, 0x03, 4, 0, 0, 0, 6}},
        {"other function", read, {1, 2, 0, 0, 0, 7, 1, 0x04, 4, 0, 0, 0, 6}},
        {"byte count too small", read, {1, 2, 0, 0, 0, 5, 1, 0x03, 2, 0, 6}},
        {"byte count lies about the data", read, {1, 2, 0, 0, 0, 7, 1, 0x03, 6, 0, 0, 0, 6}},
        {"exception of another function", read, {1, 2, 0, 0, 0, 3, 1, 0x84, 2}},
        {"exception with a trailing byte", read, {1, 2, 0, 0, 0, 4, 1, 0x83, 2, 0}},
        {"echo of another value", write, {1, 2, 0, 0, 0, 6, 1, 0x05, 0x02, 0x58, 0x00, 0x00}},
        {"echo of another address", write, {1, 2, 0, 0, 0, 6, 1, 0x05, 0x02, 0x59, 0xFF, 0x00}},
        {"header only", read, {1, 2, 0, 0, 0, 1, 1}},
        {"nothing", read, {}},
    };
    for (const auto& c : cases) {
        const ReplyCheck check = Tcp(c.request, c.reply);
        EXPECT_EQ(check.verdict, Verdict::Bad) << c.what;
        EXPECT_TRUE(check.closeLink()) << c.what;
    }
    Bytes rtu = WithCrc({7, 0x01, 1, 0x05});
    // Flipping a data bit after the CRC was computed makes the CRC fail, and the link is closed.
    rtu[3] ^= 0x01;
    EXPECT_TRUE(
        CheckReply(ReadCoils(0, 3), Transport::Rtu, 0, 7, rtu.data(), rtu.size()).closeLink());
    // The CRC here is sound but the unit is 8, not the 7 that was asked, so the reply is still
    // refused.
    const Bytes otherUnit = WithCrc({8, 0x01, 1, 0x05});
    EXPECT_TRUE(
        CheckReply(ReadCoils(0, 3), Transport::Rtu, 0, 7, otherUnit.data(), otherUnit.size())
            .closeLink());
}

// Function 17: the request is the function code alone; the reply's data are whatever its
// byte count announces, over TCP and RTU alike.
TEST(ModbusFramesTest, ReportServerIdAndItsReply) {
    const Request who = ReportServerId();
    EXPECT_EQ(who.pdu, Bytes{0x11});
    // The TCP length of 2 covers only the unit and the one-byte PDU.
    EXPECT_EQ(TcpAdu(0x0102, 1, who), (Bytes{1, 2, 0, 0, 0, 2, 1, 0x11}));
    EXPECT_EQ(RtuAdu(7, who), WithCrc({7, 0x11}));

    const Bytes data{1, 0xFF, 't', 'o', 'r'};
    // A byte count of 5 announces the five data bytes, and those five are handed over as they are,
    // 0xFF included.
    const ReplyCheck tcp = Tcp(who, {1, 2, 0, 0, 0, 8, 1, 0x11, 5, 1, 0xFF, 't', 'o', 'r'});
    EXPECT_EQ(tcp.verdict, Verdict::Answer);
    EXPECT_EQ(tcp.data, data);
    const Bytes rtu = WithCrc({7, 0x11, 5, 1, 0xFF, 't', 'o', 'r'});
    const ReplyCheck overRtu = CheckReply(who, Transport::Rtu, 0, 7, rtu.data(), rtu.size());
    EXPECT_EQ(overRtu.verdict, Verdict::Answer);
    EXPECT_EQ(overRtu.data, data);
    // A byte count of 0 is a valid answer with no data.
    const ReplyCheck none = Tcp(who, {1, 2, 0, 0, 0, 3, 1, 0x11, 0});
    EXPECT_EQ(none.verdict, Verdict::Answer);
    EXPECT_TRUE(none.data.empty());
    // 0x91 is function 0x11 with the high bit set, so the reply is an exception, not a bad reply.
    const ReplyCheck refused = Tcp(who, {1, 2, 0, 0, 0, 3, 1, 0x91, 1});
    EXPECT_EQ(refused.verdict, Verdict::Exception);
    EXPECT_EQ(refused.exception, 1);

    const struct {
        const char* what;
        Bytes reply;
    } bad[] = {
        {"byte count larger than the data", {1, 2, 0, 0, 0, 6, 1, 0x11, 4, 1, 0xFF, 't'}},
        {"byte count smaller than the data", {1, 2, 0, 0, 0, 6, 1, 0x11, 2, 1, 0xFF, 't'}},
        {"no byte count", {1, 2, 0, 0, 0, 2, 1, 0x11}},
        {"another function", {1, 2, 0, 0, 0, 5, 1, 0x03, 2, 1, 0xFF}},
    };
    for (const auto& c : bad) EXPECT_TRUE(Tcp(who, c.reply).closeLink()) << c.what;
    Bytes damaged = rtu;
    // Byte 4 lies in the data covered by the CRC, so a reply that is correct apart from this bit
    // closes the link.
    damaged[4] ^= 1;
    EXPECT_TRUE(CheckReply(who, Transport::Rtu, 0, 7, damaged.data(), damaged.size()).closeLink());
}

}  // namespace
