#include "plc/SimulatedSkidDriver.h"

#include <chrono>

#include "softplc/DefaultProgram.h"

namespace plc {

namespace {

int64_t MonotonicMs() {
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

class SimulatedSkidLink : public PlcLink {
  public:
    explicit SimulatedSkidLink(softplc::SoftPlc& plc) : plc_(plc) {}

    bool isOpen() const override { return open_; }

    PcdResult readRegisters(int address, int count, int32_t* out) override {
        return call([&] { return plc_.readRegisters(address, count, out); });
    }
    PcdResult writeRegisters(int address, int count, const int32_t* values) override {
        return call([&] { return plc_.writeRegisters(address, count, values); });
    }
    PcdResult readFlags(int address, int count, char* out) override {
        return call([&] { return plc_.readFlags(address, count, out); });
    }
    PcdResult writeFlags(int address, int count, const char* values) override {
        return call([&] { return plc_.writeFlags(address, count, values); });
    }
    PcdResult run() override {
        return call([&] { return plc_.run(); });
    }
    PcdResult stop() override {
        return call([&] { return plc_.stop(); });
    }
    PcdResult restart(bool warm) override {
        return call([&] { return plc_.restart(warm); });
    }
    PcdResult clear(char media) override {
        return call([&] { return plc_.clear(media); });
    }
    PcdResult readClock(PcdClock& clock) override {
        softplc::DeviceClock c;
        const PcdResult result = call([&] { return plc_.readClock(c); });
        if (result == PCD_OK) clock = {c.year, c.month, c.day, c.hour, c.minute, c.second};
        return result;
    }
    PcdResult writeClock(const PcdClock& clock) override {
        const softplc::DeviceClock c{clock.year, clock.month,  clock.day,
                                     clock.hour, clock.minute, clock.second};
        return call([&] { return plc_.writeClock(c); });
    }
    PcdResult close() override {
        open_ = false;
        return PCD_OK;
    }

  private:
    template <typename Op>
    PcdResult call(Op op) {
        if (!open_) return PCD_ERR_NOT_OPEN;
        plc_.advanceTo(MonotonicMs());
        return ResultFromDevice(op());
    }

    softplc::SoftPlc& plc_;
    bool open_ = true;
};

}  // namespace

softplc::SoftPlc& BuiltInSkid() {
    static softplc::SoftPlc skid(softplc::MakeDefaultProgram());
    return skid;
}

PcdResult OpenSimulatedSkid(const PcdChanSetup&, std::unique_ptr<PlcLink>& link) {
    softplc::SoftPlc& skid = BuiltInSkid();
    skid.advanceTo(MonotonicMs());
    link = std::make_unique<SimulatedSkidLink>(skid);
    return PCD_OK;
}

PcdResult ResultFromDevice(softplc::DeviceStatus status) {
    switch (status) {
        case softplc::DeviceStatus::Ok:
            return PCD_OK;
        case softplc::DeviceStatus::BadAddress:
            return PCD_ERR_ADDRESS;
        case softplc::DeviceStatus::BadValue:
            return PCD_ERR_BAD_ARGUMENT;
        case softplc::DeviceStatus::BadMedia:
            return PCD_ERR_BAD_MEDIA;
    }
    return PCD_ERR_INTERNAL;
}

}  // namespace plc
