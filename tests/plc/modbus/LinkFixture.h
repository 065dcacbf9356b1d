// Opening a Modbus channel through the library for the tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "plc/ChannelSetup.h"
#include "plc/Pcd.h"
#include "plc/modbus/ModbusLink.h"

namespace linktest {

inline PcdChanSetup TcpSetup(int port, uint32_t timeoutMs = 1000) {
    PcdChanSetup s;
    std::memset(&s, 0, sizeof s);
    s.Driver = PCD_DRIVER_MODBUS_TCP;
    plc::SetTextField(s.Host, sizeof s.Host, "127.0.0.1");
    s.TcpPort = static_cast<uint32_t>(port);
    s.TimeoutMs = timeoutMs;
    return s;
}

inline bool IsOpen(PcdHandle handle) {
    PcdChanSetup s;
    std::memset(&s, 0, sizeof s);
    return PcdGetOpenData(handle, &s) == PCD_OK && s.IsOpen != 0;
}

}  // namespace linktest
