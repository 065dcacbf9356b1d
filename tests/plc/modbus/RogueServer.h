// A Modbus TCP server that misbehaves on purpose, for testing the station's driver. It
// answers each request through a script that sees the request and the reply a sound
// PLC would give.
#pragma once

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include "softplc/SoftPlc.h"
#include "softplc/server/ModbusReply.h"

namespace roguetest {

using Bytes = std::vector<uint8_t>;

enum class Then { Stay, Close, Reset };

struct Answer {
    Bytes bytes;        // sent at once
    int delayMs = 0;    // before sending
    int dribbleMs = 0;  // > 0: one byte at a time with this gap
    Then then = Then::Stay;
};

// request: the whole request frame; sound: the reply frame a sound PLC would send.
using Script = std::function<Answer(const Bytes& request, const Bytes& sound)>;

class RogueServer {
  public:
    explicit RogueServer(Script script);
    ~RogueServer();
    int port() const { return port_; }

  private:
    void serve();
    void serveClient(int fd);

    Script script_;
    softplc::SoftPlc plc_;
    softplc::server::ModbusSlave slave_{plc_, softplc::server::ServerMap{}};
    int listenFd_ = -1;
    int port_ = 0;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

}  // namespace roguetest
