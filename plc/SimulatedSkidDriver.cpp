/*
 * Connects the station to a soft PLC that lives in this process. Each link is a thin PlcLink over
 * the one shared skid: it advances the skid to the current time before every call and turns the
 * skid's status into a library result. Closing a link only marks that link closed, so the skid and
 * its state carry on, and the next OpenSimulatedSkid finds them as they were left.
 */
#include "plc/SimulatedSkidDriver.h"

#include <chrono>

#include "softplc/DefaultProgram.h"

namespace plc {

namespace {

class SimulatedSkidLink : public PlcLink {
  public:
    SimulatedSkidLink(softplc::SoftPlc& plc, bool tellsRunState)
        : plc_(plc), tellsRunState_(tellsRunState) {}

    bool isOpen() const override { return open_; }

    LinkResult readRegisters(int address, int count, int32_t* out) override {
        return call([&] { return plc_.readRegisters(address, count, out); });
    }
    LinkResult writeRegisters(int address, int count, const int32_t* values) override {
        return call([&] { return plc_.writeRegisters(address, count, values); });
    }
    LinkResult readFlags(int address, int count, char* out) override {
        return call([&] { return plc_.readFlags(address, count, out); });
    }
    LinkResult writeFlags(int address, int count, const char* values) override {
        return call([&] { return plc_.writeFlags(address, count, values); });
    }
    LinkResult run() override {
        return call([&] { return plc_.run(); });
    }
    LinkResult stop() override {
        return call([&] { return plc_.stop(); });
    }
    LinkResult restart(bool warm) override {
        return call([&] { return plc_.restart(warm); });
    }
    LinkResult clear(char media) override {
        return call([&] { return plc_.clear(media); });
    }
    // This goes around call because isRunning gives a flag, not a device status. It answers only
    // when the setup did not rule out run-state reports.
    LinkResult runState(bool& running) override {
        if (!open_) return LINK_ERR_NOT_OPEN;
        if (!tellsRunState_) return LINK_ERR_NOT_SUPPORTED;
        plc_.advanceTo(std::chrono::steady_clock::now());
        running = plc_.isRunning();
        return LINK_OK;
    }
    // clock is written only on LINK_OK, so a failed read leaves the caller's value as it was.
    LinkResult readClock(LinkClock& clock) override {
        softplc::DeviceClock c;
        const LinkResult result = call([&] { return plc_.readClock(c); });
        if (result == LINK_OK) clock = {c.year, c.month, c.day, c.hour, c.minute, c.second};
        return result;
    }
    LinkResult writeClock(const LinkClock& clock) override {
        const softplc::DeviceClock c{clock.year, clock.month,  clock.day,
                                     clock.hour, clock.minute, clock.second};
        return call([&] { return plc_.writeClock(c); });
    }
    // Only this link stops: its later calls return LINK_ERR_NOT_OPEN, while the shared skid keeps
    // running.
    LinkResult close() override {
        open_ = false;
        return LINK_OK;
    }

  private:
    // Every device call passes through here. A closed link fails before it touches the skid, and
    // the skid's time is brought up to now before the operation runs.
    template <typename Op>
    LinkResult call(Op op) {
        if (!open_) return LINK_ERR_NOT_OPEN;
        plc_.advanceTo(std::chrono::steady_clock::now());
        return ResultFromDevice(op());
    }

    softplc::SoftPlc& plc_;
    bool tellsRunState_;
    bool open_ = true;
};

}  // namespace

softplc::SoftPlc& BuiltInSkid() {
    // The skid is created on first use and kept for the whole process, so every connection shares
    // one program state.
    static softplc::SoftPlc skid(softplc::MakeDefaultProgram());
    return skid;
}

LinkResult OpenSimulatedSkid(const LinkSetup& setup, std::unique_ptr<PlcLink>& link) {
    softplc::SoftPlc& skid = BuiltInSkid();
    skid.advanceTo(std::chrono::steady_clock::now());
    // A RunState of LINK_RUNSTATE_NEVER turns runState off; any other value lets it answer.
    link = std::make_unique<SimulatedSkidLink>(skid, setup.RunState != LINK_RUNSTATE_NEVER);
    return LINK_OK;
}

// A status outside the listed cases falls out of the switch to LINK_ERR_INTERNAL.
LinkResult ResultFromDevice(softplc::DeviceStatus status) {
    switch (status) {
        case softplc::DeviceStatus::Ok:
            return LINK_OK;
        case softplc::DeviceStatus::BadAddress:
            return LINK_ERR_ADDRESS;
        case softplc::DeviceStatus::BadValue:
            return LINK_ERR_BAD_ARGUMENT;
        case softplc::DeviceStatus::BadMedia:
            return LINK_ERR_BAD_MEDIA;
    }
    return LINK_ERR_INTERNAL;
}

}  // namespace plc
