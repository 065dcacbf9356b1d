// Cutting a serial line's bytes into RTU requests.
// Times are passed in, so silences cost nothing here.
#include <gtest/gtest.h>

#include "modbus/Crc16.h"
#include "modbus/RtuFramer.h"

namespace {

using modbus::Crc16;
using modbus::RtuFramer;
using Bytes = std::vector<uint8_t>;

// Every Feed's framer is built with this silence, and quiet() moves the clock on by exactly this
// much, the least wait that ends a frame of unknown length.
constexpr int64_t kSilenceUs = 2000;

// A request as it goes on the line: unit, PDU, CRC low byte first.
Bytes Rtu(Bytes frame) {
    // The CRC covers unit and PDU only; appended low byte then high byte, it makes the CRC of the
    // whole frame come out 0, which the check-value test relies on.
    const uint16_t crc = Crc16(frame.data(), frame.size());
    frame.push_back(static_cast<uint8_t>(crc & 0xFF));
    frame.push_back(static_cast<uint8_t>(crc >> 8));
    return frame;
}

// Frames from next() carry no CRC, so expected frames are the wire form with its last two bytes
// cut off.
Bytes WithoutCrc(const Bytes& frame) {
    return Bytes(frame.begin(), frame.end() - 2);
}

// Eight bytes on the line: unit, function 0x03, two address bytes, two count bytes and the two CRC
// bytes.
const Bytes kReadR10 = Rtu({1, 0x03, 0x00, 20, 0x00, 2});
// Thirteen bytes: seven of header ending in byte count 4, four data bytes and the CRC; the byte
// count is what tells the framer where it ends.
const Bytes kWriteR11 = Rtu({1, 0x10, 0x00, 22, 0x00, 2, 4, 0x00, 0x01, 0x02, 0x03});
const Bytes kReadDeviceId = Rtu({1, 0x2B, 0x0E, 0x01, 0x00});  // no length rule: ends at silence

// Feeds chunks at the given times and collects every frame the framer gives, asking
// after each chunk and once more after the line went quiet.
struct Feed {
    RtuFramer framer{kSilenceUs};
    std::vector<Bytes> frames;
    int64_t now = 1000000;

    // The default 100 us gap is far below kSilenceUs, so chunks fed one after another look like
    // one burst to the framer.
    void chunk(const Bytes& bytes, int64_t gapUs = 100) {
        now += gapUs;
        framer.append(bytes.data(), bytes.size(), now);
        drain();
    }
    void quiet() {
        now += kSilenceUs;
        drain();
    }
    // Takes every frame ready at the current time; the loop ends when next() returns false,
    // whether the buffer is empty or holds an unfinished frame.
    void drain() {
        Bytes frame;
        while (framer.next(frame, now)) frames.push_back(frame);
    }
};

TEST(Crc16Test, MatchesTheKnownCheckValue) {
    const uint8_t text[] = {'1', '2', '3', '4', '5', '6', '7', '8', '9'};
    // 0x4B37 is the well-known check value of CRC-16/Modbus over the ASCII digits 1 to 9; a frame
    // with its own CRC appended low byte first checks to 0.
    EXPECT_EQ(Crc16(text, sizeof text), 0x4B37);
    EXPECT_EQ(Crc16(kReadR10.data(), kReadR10.size()), 0);
}

TEST(Crc16Test, SilenceIsThreeAndAHalfCharactersAndFixedAboveNineteenTwoHundred) {
    // At 9600 baud an 11-bit character takes 11 / 9600 s = 1145.8 us, and 3.5 of them is 4010.4
    // us, here rounded up to 4011; likewise 3.5 × 10 / 19200 s = 1822.9 us gives 1823.
    EXPECT_EQ(modbus::RtuSilenceUs(9600, 8, true, 1), 4011);    // 11 bits a character
    EXPECT_EQ(modbus::RtuSilenceUs(19200, 8, false, 1), 1823);  // 10 bits
    // Above 19200 baud the silence is 1750 us, whatever the character size.
    EXPECT_EQ(modbus::RtuSilenceUs(115200, 8, true, 1), 1750);
}

TEST(RtuFramerTest, KnownRequestsEndByLengthWithoutWaitingForSilence) {
    Feed feed;
    // Each request is complete as its last byte arrives, so both come out with no quiet(), nothing
    // stays buffered and silenceDeadlineUs() reports -1.
    feed.chunk(kReadR10);
    feed.chunk(kWriteR11);
    ASSERT_EQ(feed.frames.size(), 2u);
    EXPECT_EQ(feed.frames[0], WithoutCrc(kReadR10));
    EXPECT_EQ(feed.frames[1], WithoutCrc(kWriteR11));
    EXPECT_EQ(feed.framer.buffered(), 0u);
    EXPECT_EQ(feed.framer.silenceDeadlineUs(), -1);
}

TEST(RtuFramerTest, ARequestSplitAnywhereIsPutTogether) {
    // Every split point, from 1 to 12 bytes of the 13-byte request, is tried in a fresh Feed.
    for (size_t cut = 1; cut < kWriteR11.size(); ++cut) {
        SCOPED_TRACE(cut);
        Feed feed;
        feed.chunk(Bytes(kWriteR11.begin(), kWriteR11.begin() + static_cast<ptrdiff_t>(cut)));
        EXPECT_TRUE(feed.frames.empty());
        // Even a pause longer than a silence keeps the first part: serial adapters and
        // relays deliver in bursts.
        feed.quiet();
        feed.chunk(Bytes(kWriteR11.begin() + static_cast<ptrdiff_t>(cut), kWriteR11.end()));
        ASSERT_EQ(feed.frames.size(), 1u);
        EXPECT_EQ(feed.frames[0], WithoutCrc(kWriteR11));
    }
}

TEST(RtuFramerTest, BackToBackRequestsInOneBurstAreAllFound) {
    Feed feed;
    Bytes burst = kReadR10;
    burst.insert(burst.end(), kWriteR11.begin(), kWriteR11.end());
    burst.insert(burst.end(), kReadR10.begin(), kReadR10.end());
    // All three requests arrive in one append of 8 + 13 + 8 = 29 bytes, and one drain must find
    // each in turn.
    feed.chunk(burst);
    ASSERT_EQ(feed.frames.size(), 3u);
    EXPECT_EQ(feed.frames[1], WithoutCrc(kWriteR11));
    EXPECT_EQ(feed.frames[2], WithoutCrc(kReadR10));
}

TEST(RtuFramerTest, DamagedRequestsAreDroppedAndTheNextSoundOneIsFound) {
    Bytes badCrc = kReadR10;
    // Flips the lowest bit of the CRC's high byte, so the length still matches and only the CRC
    // check can reject the frame.
    badCrc.back() ^= 0x01;
    Bytes flippedBit = kWriteR11;
    // Byte 8 is the second data byte; flipping it leaves the header and the length intact, so only
    // the CRC shows the damage.
    flippedBit[8] ^= 0x10;
    const struct {
        const char* what;
        Bytes before;
        bool quietBetween;
    } cases[] = {
        {"bad CRC", badCrc, false},
        {"flipped data bit", flippedBit, false},
        {"noise", {0xFF, 0x00, 0x13, 0x37}, false},
        {"noise that looks like a request start", {0x01, 0x03, 0x00}, false},
        {"noise, then a pause", {0x01, 0x03, 0x00}, true},
        {"a long write's header only", {0x01, 0x10, 0x00, 0x00, 0x00, 0x60, 0xC0}, true},
        {"a byte count no request has", {0x01, 0x10, 0x00, 0x00, 0x00, 0x7F, 0xFE}, false},
        {"unknown function", {0x01, 0x44, 0x55}, false},
    };
    // In every case the bytes before the sound request, and only they, must be counted as
    // discarded. The long write's header announces 7 + 192 + 2 = 201 bytes, so only the pause can
    // end the wait for it; the header with 0x7F registers and byte count 0xFE would need 7 + 254 +
    // 2 = 263.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        Feed feed;
        feed.chunk(c.before);
        if (c.quietBetween) feed.quiet();
        feed.chunk(kReadR10);
        feed.quiet();
        ASSERT_EQ(feed.frames.size(), 1u);
        EXPECT_EQ(feed.frames[0], WithoutCrc(kReadR10));
        EXPECT_EQ(feed.framer.buffered(), 0u);
        EXPECT_EQ(feed.framer.discarded(), c.before.size());
    }
}

TEST(RtuFramerTest, AnUnknownFunctionEndsAtTheSilence) {
    Feed feed;
    feed.chunk(kReadDeviceId);
    EXPECT_TRUE(feed.frames.empty());
    // Function 0x2B gives the framer no length, so it sets a deadline one silence after the last
    // byte arrived.
    EXPECT_EQ(feed.framer.silenceDeadlineUs(), feed.now + kSilenceUs);
    // One microsecond short of the deadline the frame is still held; at the deadline itself
    // quiet() releases it.
    feed.now += kSilenceUs - 1;
    feed.drain();
    EXPECT_TRUE(feed.frames.empty());
    feed.quiet();
    ASSERT_EQ(feed.frames.size(), 1u);
    EXPECT_EQ(feed.frames[0], WithoutCrc(kReadDeviceId));
    EXPECT_EQ(feed.framer.silenceDeadlineUs(), -1);
}

TEST(RtuFramerTest, EndlessNoiseStaysBoundedAndCostsNothingAfterwards) {
    Feed feed;
    Bytes noise(1000);
    for (size_t i = 0; i < noise.size(); ++i) noise[i] = static_cast<uint8_t>(i * 37 + 11);
    // Fifty chunks of 1000 bytes, 10 us apart, never leave a silence, yet after each chunk the
    // buffer must stay within twice kMaxRtuFrame.
    for (int i = 0; i < 50; ++i) {
        feed.chunk(noise, 10);
        EXPECT_LE(feed.framer.buffered(), 2 * modbus::kMaxRtuFrame);
    }
    feed.quiet();
    feed.chunk(kReadR10);
    feed.quiet();
    ASSERT_FALSE(feed.frames.empty());
    // Only the last frame is compared, so frames the framer finds by chance inside the noise do
    // not fail the test.
    EXPECT_EQ(feed.frames.back(), WithoutCrc(kReadR10));
    EXPECT_EQ(feed.framer.buffered(), 0u);
}

TEST(RtuFramerTest, AReportServerIdRequestEndsByItsLength) {
    // Four bytes: unit, function 0x11 and the CRC; the request has no data, so its length follows
    // from the function alone.
    const Bytes who = Rtu({1, 0x11});
    Feed feed;
    feed.chunk(Bytes(who.begin(), who.begin() + 2));
    EXPECT_TRUE(feed.frames.empty());
    feed.chunk(Bytes(who.begin() + 2, who.end()));
    ASSERT_EQ(feed.frames.size(), 1u);
    EXPECT_EQ(feed.frames[0], (Bytes{1, 0x11}));
    EXPECT_EQ(feed.framer.silenceDeadlineUs(), -1);  // no silence was waited for
}

// A master reading replies off the line knows where each ends.
TEST(RtuFramerTest, ReplyLengthsFromFunctionAndByteCount) {
    const struct {
        const char* what;
        Bytes start;
        size_t length;  // 0: more bytes needed; SIZE_MAX: not known
    } cases[] = {
        {"nothing yet", {}, 0},
        {"unit only", {1}, 0},
        {"report server id, no byte count yet", {1, 0x11}, 0},
        {"report server id with 19 bytes of data", {1, 0x11, 19}, 24},
        {"read holding registers, 44 bytes", {1, 0x03, 44}, 49},
        {"read coils, 3 bytes", {1, 0x01, 3}, 8},
        {"write multiple registers echo", {1, 0x10}, 8},
        {"write single coil echo", {1, 0x05}, 8},
        {"exception to report server id", {1, 0x91}, 5},
        {"exception to a read", {1, 0x83}, 5},
        {"mask write register", {1, 0x16}, 10},
        {"an unknown function", {1, 0x2B}, SIZE_MAX},
    };
    // Lengths include the CRC: 3 + 19 + 2 = 24 for the report, 3 + 44 + 2 = 49 for the registers,
    // 5 for the exceptions (unit, function, code, CRC), 8 for the echoes and 10 for the mask
    // write; a byte-count reply needs three bytes before it has a length.
    for (const auto& c : cases)
        EXPECT_EQ(modbus::RtuReplyLength(c.start.data(), c.start.size()), c.length) << c.what;
}

}  // namespace
