// Opening a Modbus channel through the library for the tests.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>

#include "plc/ChannelSetup.h"
#include "plc/Link.h"
#include "plc/modbus/ModbusLink.h"

namespace linktest {

inline LinkSetup TcpSetup(int port, uint32_t timeoutMs = 1000) {
    return plc::TcpSetup("127.0.0.1", port, timeoutMs);
}

inline bool IsOpen(LinkHandle handle) {
    LinkSetup s;
    std::memset(&s, 0, sizeof s);
    return LinkOpenState(handle, &s) == LINK_OK && s.IsOpen != 0;
}

// What every Modbus channel carries alike, over TCP or a serial line: 22 signed settings
// there and back (words split and joined), flags set and cleared, stop and run through the
// command block, and an exception that is an answer, so the channel stays open.
inline void ExpectRoundTrips(LinkHandle handle) {
    int32_t settings[22];
    for (int i = 0; i < 22; ++i) settings[i] = (i % 2 ? -1 : 1) * (i * 70001);
    ASSERT_EQ(LinkWriteRegisters(handle, 'R', 200, 22, settings), LINK_OK);
    int32_t back[22] = {};
    ASSERT_EQ(LinkReadRegisters(handle, 'R', 200, 22, back), LINK_OK);
    EXPECT_TRUE(std::equal(settings, settings + 22, back));

    ASSERT_EQ(LinkWriteFlag(handle, 'F', 612, 1, "1"), LINK_OK);
    ASSERT_EQ(LinkWriteFlag(handle, 'F', 613, 1, "0"), LINK_OK);
    char flags[3] = {};
    ASSERT_EQ(LinkReadFlags(handle, 'F', 612, 2, flags), LINK_OK);
    EXPECT_STREQ(flags, "10");

    EXPECT_EQ(LinkStop(handle, 0), LINK_OK);
    EXPECT_EQ(LinkRun(handle, 0), LINK_OK);

    int32_t regs[22];
    EXPECT_EQ(LinkReadRegisters(handle, 'R', 4090, 22, regs), LINK_ERR_MB_ILLEGAL_ADDRESS);
    EXPECT_TRUE(IsOpen(handle));
    EXPECT_EQ(LinkReadRegisters(handle, 'R', 200, 1, regs), LINK_OK);
}

}  // namespace linktest
