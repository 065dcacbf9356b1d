// Opening a Modbus channel through the library for the tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plc/ChannelSetup.h"
#include "plc/Link.h"
#include "plc/modbus/ModbusLink.h"

namespace linktest {

inline LinkSetup TcpSetup(int port, uint32_t timeoutMs = 1000) {
    LinkSetup s;
    std::memset(&s, 0, sizeof s);
    s.Driver = LINK_DRIVER_MODBUS_TCP;
    plc::SetTextField(s.Host, sizeof s.Host, "127.0.0.1");
    s.TcpPort = static_cast<uint32_t>(port);
    s.TimeoutMs = timeoutMs;
    return s;
}

inline bool IsOpen(LinkHandle handle) {
    LinkSetup s;
    std::memset(&s, 0, sizeof s);
    return LinkOpenState(handle, &s) == LINK_OK && s.IsOpen != 0;
}

}  // namespace linktest
