// Cutting a Modbus TCP connection's byte stream into frames.
#include <gtest/gtest.h>

#include "modbus/MbapFramer.h"

namespace {

using modbus::MbapFramer;
using Bytes = std::vector<uint8_t>;

TEST(MbapFramerTest, CutsFramesAndKeepsPartOnesBuffered) {
    MbapFramer framer;
    const Bytes two{0, 1, 0, 0, 0, 6, 1, 3, 0, 0, 0, 1, 0, 2, 0, 0, 0, 6, 1, 3, 0, 0, 0, 2, 0, 3};
    Bytes frame;
    framer.append(two.data(), two.size());
    ASSERT_EQ(framer.next(frame), MbapFramer::Next::Frame);
    EXPECT_EQ(frame, Bytes(two.begin(), two.begin() + 12));
    ASSERT_EQ(framer.next(frame), MbapFramer::Next::Frame);
    EXPECT_EQ(frame, Bytes(two.begin() + 12, two.begin() + 24));
    EXPECT_EQ(framer.next(frame), MbapFramer::Next::NeedMore);
    EXPECT_EQ(framer.buffered(), 2u);
    // The rest of the third frame, one byte at a time.
    const Bytes rest{0, 0, 0, 6, 1, 3, 0, 0, 0, 1};
    for (size_t i = 0; i < rest.size(); ++i) {
        EXPECT_EQ(framer.next(frame), MbapFramer::Next::NeedMore);
        framer.append(&rest[i], 1);
    }
    ASSERT_EQ(framer.next(frame), MbapFramer::Next::Frame);
    EXPECT_EQ(frame[1], 3);
}

TEST(MbapFramerTest, HeadersThatCannotBeModbusBreakTheConnection) {
    const Bytes headers[] = {
        {0, 1, 0, 1, 0, 6},                              // protocol id 1
        {0, 1, 0, 0, 0, 1},                              // length 1: no function code
        {0, 1, 0, 0, 0, 0},       {0, 1, 0, 0, 0, 255},  // longer than any Modbus PDU
        {0, 1, 0, 0, 0xFF, 0xFF},
    };
    for (const Bytes& h : headers) {
        MbapFramer framer;
        framer.append(h.data(), h.size());
        Bytes frame;
        EXPECT_EQ(framer.next(frame), MbapFramer::Next::Broken) << int(h[3]) << " " << int(h[5]);
    }
}

// ready() says whether next() has something to give, at every point of a stream: whole
// frames, a frame still arriving, and a header that cannot be Modbus at the end.
TEST(MbapFramerTest, ReadySaysWhetherNextHasSomethingToGive) {
    const Bytes stream{0, 1, 0, 0, 0, 6, 1, 3,    0, 0, 0, 1,  // a frame
                       0, 2, 0, 0, 0, 3, 1, 0x11, 0,           // a frame with a short PDU
                       0, 3, 0, 0, 0, 6, 1, 3,    0, 0, 0, 2,  // a frame
                       0, 4, 0, 7, 0, 6};                      // protocol id 7: broken
    MbapFramer framer;
    Bytes frame;
    int frames = 0;
    for (size_t i = 0; i < stream.size(); ++i) {
        framer.append(&stream[i], 1);
        for (;;) {
            MbapFramer copy = framer;
            const bool ready = framer.ready();
            const MbapFramer::Next next = copy.next(frame);
            ASSERT_EQ(ready, next != MbapFramer::Next::NeedMore) << "after byte " << i;
            if (next != MbapFramer::Next::Frame) break;
            framer = copy;
            ++frames;
        }
    }
    EXPECT_EQ(frames, 3);
    EXPECT_TRUE(framer.ready());
    EXPECT_EQ(framer.next(frame), MbapFramer::Next::Broken);
}

}  // namespace
