// The skid's PLC program: reads the plant (or, in simulation mode, the simulation
// window's values), runs the skid's control - tank filling, transfer and dosing pumps,
// heater, cooler, rinse - and keeps its status and alarm flags.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "softplc/PlcProgram.h"
#include "softplc/SkidModel.h"

namespace softplc {

class SkidProgram : public PlcProgram {
  public:
    static constexpr uint64_t kDefaultSeed = 6;

    explicit SkidProgram(uint64_t seed = kDefaultSeed, SkidStart start = SkidStart::InService);

    void coldStart(PlcMemory& memory) override;
    void warmStart(PlcMemory& memory) override;
    void scan(PlcMemory& memory, int64_t nowMs, int64_t elapsedMs) override;
    // The skid's day (sewage pattern, ambient temperature, history stamps) follows the
    // PLC clock.
    void clockIs(double plcSeconds) override;
    void stopped(PlcMemory& memory) override;

    const SkidModel& plant() const { return plant_; }

  private:
    struct Settings;  // R200..R221 as the program works with them
    // What the program measures in one scan, from the plant or the simulation window.
    struct Inputs {
        int32_t temps[3] = {};      // R100..R102, 0.1 °C
        int32_t pressures[3] = {};  // R103 (0.1 bar), R104, R105 (0.01 bar)
        double waterTankPct = 0, h2o2BufferPct = 0, faBufferPct = 0, reactionPct = 0;
        bool leak = false, h2o2Pulse = false, faPulse = false, thermal = false;
        bool powerFail = false, pressureLow = false, doorsOpen = false;
    };
    // A level switch with a little dead band, as a float switch has.
    struct LevelSwitch {
        bool tripped = false;
        void update(double pct, double tripAt, bool high);
    };
    // Equipment whose state follows a demand only after it held for a delay.
    struct DelayedSwitch {
        bool on = false;
        int64_t pendingMs = 0;
        void update(bool demand, bool allowed, int64_t delayMs, int64_t elapsedMs);
    };

    Inputs readInputs(const PlcMemory& memory, bool simulation) const;
    void trackSimulationTwins(PlcMemory& memory, const Inputs& in) const;
    void writeMeasurements(PlcMemory& memory, const Inputs& in, const Settings& s) const;
    void watchTrends(const PlcMemory& memory, const Inputs& in, int64_t elapsedMs);
    void control(PlcMemory& memory, const Inputs& in, const Settings& s, int64_t elapsedMs);
    void countDosing(PlcMemory& memory, const Inputs& in, bool simulation);
    void alarms(PlcMemory& memory, const Inputs& in, const Settings& s);
    void writeEquipment(PlcMemory& memory) const;
    // Alarm events and data samples go into the PLC's history, stamped with the skid's
    // time of day.
    void record(PlcMemory& memory, const std::string& text) const;
    void logSample(PlcMemory& memory, int64_t elapsedMs);
    void resetControlState();

    uint64_t seed_;
    SkidStart start_;
    SkidModel plant_;
    SkidDrive drive_;  // the outputs of the last scan, working on the plant until the next

    // Control state.
    LevelSwitch waterHigh_, waterLow_, h2o2High_, h2o2Low_, faHigh_, faLow_;
    LevelSwitch reactionHigh_, reactionLow_, reactionHighHigh_;
    bool fillWater_ = false, fillReaction_ = false, fillH2o2_ = false, fillFa_ = false;
    DelayedSwitch heater_, cooler_;
    int64_t rinseLeftMs_ = 0;
    int64_t autoDosingMs_ = 0;  // time the automatic dosing has been running
    bool h2o2Dosing_ = false, faDosing_ = false, h2o2Transfer_ = false, faTransfer_ = false;

    // Edges of the push buttons and pulse inputs.
    bool lastRinse_ = false, lastReset_ = false, lastCounterReset_ = false;
    bool lastH2o2Pulse_ = false, lastFaPulse_ = false;
    double countedH2o2Ml_ = 0, countedFaMl_ = 0;

    // Storage tank temperatures, one sample a minute over the last ten minutes.
    static constexpr int kRiseSamples = 10;
    std::array<int32_t, kRiseSamples> h2o2TempLog_{}, faTempLog_{};
    int riseNext_ = 0;
    int64_t riseSampleMs_ = 0;
    bool riseLogFilled_ = false;
    bool h2o2Rising_ = false, faRising_ = false;
    int64_t lowFlowMs_ = 0;
    bool noFlow_ = false;
    int64_t sampleMs_ = 0;  // time since the last data sample
};

}  // namespace softplc
