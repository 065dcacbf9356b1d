/*
 * A fake PLC for tests. While a FakePlc exists, the plc library's driver override hands out
 * FakeLink objects bound to it. Each link operation is recorded as a Call and served from the
 * fake's register, flag, clock and run-state fields instead of a device. Every operation goes
 * through record, which runs the beforeCall hook, appends the call, and looks up a failure planned
 * for that operation name and address. On a failure the operation returns before touching any
 * state, and the link may also close.
 */
#include "tests/support/FakePlc.h"

#include <algorithm>

#include "plc/Link.h"
#include "plc/PlcLink.h"

namespace fake {

namespace {

// The PLC the driver override serves: set by each constructor and cleared by the destructor, so
// the newest FakePlc wins.
FakePlc* g_current = nullptr;

class FakeLink : public plc::PlcLink {
  public:
    explicit FakeLink(FakePlc& plc) : plc_(plc) {}

    bool isOpen() const override { return plc_.linkOpen_; }

    LinkResult readRegisters(int address, int count, int32_t* out) override {
        const LinkResult r = record("RdRTC", address, count, "");
        if (r != LINK_OK) return r;
        for (int i = 0; i < count; ++i) {
            const auto it = plc_.registers.find(address + i);
            // Registers never written read as 0.
            out[i] = it == plc_.registers.end() ? 0 : it->second;
        }
        return LINK_OK;
    }
    LinkResult writeRegisters(int address, int count, const int32_t* values) override {
        std::string data;
        for (int i = 0; i < count; ++i) {
            if (i) data += ',';
            data += std::to_string(values[i]);
        }
        const LinkResult r = record("WrRTC", address, count, data);
        // With ignoreWrites the call is still recorded and reported as it came out of record, but
        // the map keeps its old values.
        if (r != LINK_OK || plc_.ignoreWrites) return r;
        for (int i = 0; i < count; ++i) plc_.registers[address + i] = values[i];
        return LINK_OK;
    }
    LinkResult readFlags(int address, int count, char* out) override {
        const LinkResult r = record("RdIOF", address, count, "");
        if (r != LINK_OK) return r;
        for (int i = 0; i < count; ++i) {
            const auto it = plc_.flags.find(address + i);
            // Flags never written read as the character '0'.
            out[i] = it == plc_.flags.end() ? '0' : it->second;
        }
        return LINK_OK;
    }
    LinkResult writeFlags(int address, int count, const char* values) override {
        // Flags are characters, so the recorded data is the count characters sent, e.g. "101" for
        // three flags.
        const LinkResult r = record("WrOF", address, count, std::string(values, count));
        if (r != LINK_OK || plc_.ignoreWrites) return r;
        for (int i = 0; i < count; ++i) plc_.flags[address + i] = values[i];
        return LINK_OK;
    }
    LinkResult run() override {
        const LinkResult r = record("Run", 0, 0, "");
        if (r == LINK_OK) plc_.running = true;
        return r;
    }
    LinkResult stop() override {
        const LinkResult r = record("Stop", 0, 0, "");
        if (r == LINK_OK) plc_.running = false;
        return r;
    }
    // Restart and clear are only recorded and can be made to fail; they change no state.
    LinkResult restart(bool warm) override {
        return record("Restart", 0, 0, warm ? "warm" : "cold");
    }
    LinkResult clear(char media) override { return record("Clear", 0, 0, std::string(1, media)); }
    LinkResult runState(bool& running) override {
        const LinkResult r = record("RunState", 0, 0, "");
        if (r == LINK_OK) running = plc_.running;
        return r;
    }
    LinkResult readClock(LinkClock& clock) override {
        const LinkResult r = record("RdClock", 0, 0, "");
        if (r == LINK_OK) clock = plc_.clock;
        return r;
    }
    LinkResult writeClock(const LinkClock& clock) override {
        const LinkResult r = record("WrClock", 0, 0, "");
        if (r == LINK_OK) plc_.clock = clock;
        return r;
    }
    // Close ignores any failure planned for it: the link is marked closed and disconnectResult is
    // returned.
    LinkResult close() override {
        record("Close", 0, 0, "");
        plc_.linkOpen_ = false;
        return plc_.disconnectResult;
    }

  private:
    LinkResult record(const char* op, int address, int count, std::string data) {
        Call call{op, address, count, std::move(data)};
        // The hook sees each call before it joins calls and before its failure is looked up.
        if (plc_.beforeCall) plc_.beforeCall(call);
        plc_.calls.push_back(std::move(call));
        // Control operations record address 0, so a failure for them is looked up at address 0.
        const LinkResult result = plc_.failureFor(op, address);
        if (result != LINK_OK && plc_.failureClosesLink) plc_.linkOpen_ = false;
        return result;
    }
    FakePlc& plc_;
};

}  // namespace

FakePlc::FakePlc() {
    g_current = this;
    // Every connect attempt is counted, even a failed one; with connectButNotOpen the link is made
    // but reports itself closed.
    plc::SetDriverOverride([](const LinkSetup&, std::unique_ptr<plc::PlcLink>& link) -> LinkResult {
        FakePlc& plc = *g_current;
        ++plc.connects;
        if (plc.connectResult != LINK_OK) return plc.connectResult;
        plc.linkOpen_ = !plc.connectButNotOpen;
        link = std::make_unique<FakeLink>(plc);
        return LINK_OK;
    });
}

FakePlc::~FakePlc() {
    // Links still in the library's handle table point at this PLC: close them first.
    LinkExit();
    plc::SetDriverOverride(nullptr);
    g_current = nullptr;
}

std::vector<Call> FakePlc::callsOf(const std::string& op) const {
    std::vector<Call> out;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(out),
                 [&](const Call& c) { return c.op == op; });
    return out;
}

// Only the four data reads and writes, in call order; control, clock and close calls are left out.
std::vector<Call> FakePlc::transfers() const {
    std::vector<Call> out;
    std::copy_if(calls.begin(), calls.end(), std::back_inserter(out), [](const Call& c) {
        return c.op == "RdRTC" || c.op == "WrRTC" || c.op == "RdIOF" || c.op == "WrOF";
    });
    return out;
}

LinkResult FakePlc::failureFor(const std::string& op, int address) const {
    std::lock_guard lock(failuresMutex_);
    const auto it = failures_.find({op, address});
    return it == failures_.end() ? LINK_OK : it->second;
}

void SetFlags(FakePlc& plc, int address, const std::string& chars) {
    // Characters go to consecutive addresses, e.g. "10" at 5 sets flag 5 to '1' and flag 6 to '0'.
    for (size_t i = 0; i < chars.size(); ++i) plc.flags[address + static_cast<int>(i)] = chars[i];
}

}  // namespace fake
