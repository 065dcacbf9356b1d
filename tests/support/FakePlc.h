// A scripted PLC behind the library's driver interface. While one exists, every channel
// the station opens talks to it: tests read the calls it received and make any call
// fail or return any value.
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "plc/LinkTypes.h"

namespace fake {

struct Call {
    std::string op;  // "RdRTC", "WrRTC", "RdIOF", "WrOF", "Run", "Stop", "Restart",
                     // "Clear", "RunState", "RdClock", "WrClock",
                     // "Close"
    int address = 0;
    int count = 0;
    std::string data;  // flags written, registers written as "v1,v2,..", media, mode
    bool operator==(const Call&) const = default;
};
// Test failures show a call as "RdRTC 100x22 data".
inline void PrintTo(const Call& c, std::ostream* os) {
    *os << c.op << ' ' << c.address << 'x' << c.count << (c.data.empty() ? "" : " ") << c.data;
}

class FakePlc {
  public:
    FakePlc();
    ~FakePlc();
    FakePlc(const FakePlc&) = delete;
    FakePlc& operator=(const FakePlc&) = delete;

    // Memory. Flags not set read as '0'; registers not set read as 0.
    std::map<int, int32_t> registers;
    std::map<int, char> flags;
    LinkClock clock{2026, 12, 12, 8, 30, 0};
    bool running = true;

    // Every call the station's links made, in order.
    std::vector<Call> calls;
    // Calls of one kind only ("RdRTC", ...), or reads and writes only.
    std::vector<Call> callsOf(const std::string& op) const;
    std::vector<Call> transfers() const;
    void clearCalls() { calls.clear(); }

    // Scripting. What the PLC session's own reconnect attempts meet may change while they
    // run: these few are atomic.
    std::atomic<LinkResult> connectResult{LINK_OK};
    // A connect that the driver accepts but whose link never reports open.
    bool connectButNotOpen = false;
    // Make op at address fail with code until healed ("RdRTC", 100). Safe while the PLC
    // session's own reconnect attempts run.
    void fail(const std::string& op, int address, LinkResult code) {
        std::lock_guard lock(failuresMutex_);
        failures_[{op, address}] = code;
    }
    void heal(const std::string& op, int address) {
        std::lock_guard lock(failuresMutex_);
        failures_.erase({op, address});
    }
    // A scripted failure also closes the link, as a timeout or a bad reply does.
    std::atomic<bool> failureClosesLink{false};
    // Writes are answered with success and thrown away.
    bool ignoreWrites = false;
    LinkResult disconnectResult = LINK_OK;
    // Called on the calling thread (the PLC session's) before each call is answered: a
    // test can hold the PLC there, as a slow PLC would.
    std::function<void(const Call&)> beforeCall;
    // The open link closes itself, as after a broken cable.
    void dropLink() { linkOpen_ = false; }
    std::atomic<int> connects{0};

    // Used by the fake link.
    LinkResult failureFor(const std::string& op, int address) const;
    std::atomic<bool> linkOpen_{false};

  private:
    mutable std::mutex failuresMutex_;
    std::map<std::pair<std::string, int>, LinkResult> failures_;
};

// Helpers for building flag blocks in tests: "1010" -> flags at address.. set/cleared.
void SetFlags(FakePlc& plc, int address, const std::string& chars);

}  // namespace fake
