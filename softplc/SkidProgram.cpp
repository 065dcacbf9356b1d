#include "softplc/SkidProgram.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>

#include "skid/SkidMap.h"
#include "softplc/SkidRetentive.h"

namespace softplc {

using namespace skid;

namespace {

// Level points of the skid's tanks, in % of the tank.
constexpr double kHighSwitchPct = 90;
constexpr double kLowSwitchPct = 10;
constexpr double kHighHighSwitchPct = 95;
constexpr double kSwitchDeadBandPct = 2;
// Float switch of the water supply's pressure switch (card 3), set at the workshop.
constexpr double kPressureSwitchBar = 1.0;
// Each pulse of a chemical flow meter stands for this much liquid.
constexpr int kMeterPulseMl = 10;
// Flow counters are nine digits long, as on the skid's panel meters.
constexpr int64_t kCounterWrap = 1'000'000'000;
// A storage tank below this level (0.1 %) would run its transfer pump dry.
constexpr int32_t kStorageDryPermille = 20;
// Storage tank temperature rising faster than this over ten minutes (0.1 °C).
constexpr int32_t kFastRise = 20;
// Sewage below this (0.1 % of range) for a minute counts as no flow.
constexpr int32_t kNoFlowPermille = 10;
constexpr int64_t kNoFlowMs = 60'000;

// The PLC's history keeps the last events and samples; older ones make room.
constexpr size_t kHistoryMax = 1000;

// The status block's points, for the words each alarm is written to the history with.
constexpr auto kStatusPoints = PointsIn<blocks::Status>();

// The analog card's temperatures R100..R102 and pressures R103..R105, each with its
// simulation twin.
constexpr const Point* kTemps[3] = {&points::ReactionTemp, &points::H2o2Temp, &points::FaTemp};
constexpr const Point* kPressures[3] = {&points::WaterPressure, &points::H2o2Pressure,
                                        &points::FaPressure};

int32_t Reg(double value) {
    if (std::isnan(value)) return 0;  // a broken sensor reads 0, not garbage
    return static_cast<int32_t>(std::lround(std::clamp(value, -2.0e9, 2.0e9)));
}

int64_t Clamp(int64_t v, int64_t lo, int64_t hi) {
    return std::clamp(v, lo, hi);
}

}  // namespace

// Settings as the program uses them: a value outside what makes sense (written over the
// link, bypassing the settings page) is taken at the nearest sensible bound; the
// registers themselves are left as they are.
struct SkidProgram::Settings {
    int64_t constantFa, constantH2o2, transferH2o2, transferFa;
    int64_t tooHigh, setpoint, tooLow, lowPressure, heaterHyst, coolerHyst;
    int64_t faSensorRange, h2o2SensorRange, faTankHeight, h2o2TankHeight;
    int64_t fullAtStartMs, spanMs, fullPerSpanMs, rinseMs, heaterDelayMs, coolerDelayMs;
    int64_t sewageRange;

    explicit Settings(const PlcMemory& m) {
        auto permille = [&](int r) { return Clamp(m.reg(r), 0, 1000); };
        auto seconds = [&](int r, int64_t max) { return Clamp(m.reg(r), 0, max) * 1000; };
        constantFa = permille(kSetConstantFa);
        constantH2o2 = permille(kSetConstantH2o2);
        transferH2o2 = permille(kSetH2o2Transfer);
        transferFa = permille(kSetFaTransfer);
        tooHigh = m.reg(kSetTempTooHigh);
        setpoint = m.reg(kSetTempSetpoint);
        tooLow = m.reg(kSetTempTooLow);
        lowPressure = m.reg(kSetLowPressure);
        heaterHyst = Clamp(m.reg(kSetHeaterHysteresis), 0, 1000);
        coolerHyst = Clamp(m.reg(kSetCoolerHysteresis), 0, 1000);
        faSensorRange = Clamp(m.reg(kSetFaSensorRange), 0, 1000);
        h2o2SensorRange = Clamp(m.reg(kSetH2o2SensorRange), 0, 1000);
        faTankHeight = Clamp(m.reg(kSetFaTankHeight), 0, 1000);
        h2o2TankHeight = Clamp(m.reg(kSetH2o2TankHeight), 0, 1000);
        fullAtStartMs = seconds(kSetFullDosingAtStart, 86400);
        spanMs = seconds(kSetDosingSpan, 86400);
        fullPerSpanMs = seconds(kSetFullDosingPerSpan, 86400);
        rinseMs = seconds(kSetRinseTime, 86400);
        heaterDelayMs = seconds(kSetHeaterDelay, 3600);
        coolerDelayMs = seconds(kSetCoolerDelay, 3600);
        sewageRange = Clamp(m.reg(kSetSewageRange), 0, 1'000'000);
    }
};

void SkidProgram::LevelSwitch::update(double pct, double tripAt, bool high) {
    if (high) {
        tripped = tripped ? pct > tripAt - kSwitchDeadBandPct : pct >= tripAt;
    } else {
        tripped = tripped ? pct < tripAt + kSwitchDeadBandPct : pct <= tripAt;
    }
}

void SkidProgram::DelayedSwitch::update(bool demand, bool allowed, int64_t delayMs,
                                        int64_t elapsedMs) {
    if (!allowed) {  // an interlock switches off at once
        on = false;
        pendingMs = 0;
        return;
    }
    if (demand == on) {
        pendingMs = 0;
        return;
    }
    pendingMs += elapsedMs;
    if (pendingMs >= delayMs) {
        on = demand;
        pendingMs = 0;
    }
}

SkidProgram::SkidProgram(uint64_t seed, SkidStart start) : seed_(seed), start_(start) {}

void SkidProgram::resetControlState() {
    drive_ = {};
    waterHigh_ = waterLow_ = h2o2High_ = h2o2Low_ = faHigh_ = faLow_ = {};
    reactionHigh_ = reactionLow_ = reactionHighHigh_ = {};
    fillWater_ = fillReaction_ = fillH2o2_ = fillFa_ = false;
    heater_ = cooler_ = {};
    rinseLeftMs_ = 0;
    autoDosingMs_ = 0;
    h2o2Dosing_ = faDosing_ = h2o2Transfer_ = faTransfer_ = false;
    lastRinse_ = lastReset_ = lastCounterReset_ = false;
    lastH2o2Pulse_ = lastFaPulse_ = false;
    countedH2o2Ml_ = countedFaMl_ = 0;
    h2o2TempLog_.fill(0);
    faTempLog_.fill(0);
    riseNext_ = 0;
    riseSampleMs_ = 0;
    riseLogFilled_ = false;
    h2o2Rising_ = faRising_ = false;
    lowFlowMs_ = 0;
    noFlow_ = false;
    sampleMs_ = 0;
}

void SkidProgram::coldStart(PlcMemory& memory) {
    memory.reg(kRegSkidNumber) = kSkidNumber;
    if (SettingsBlank(memory)) LoadRetentive(memory, DefaultSettings());
    const double setpointC =
        std::clamp(static_cast<double>(memory.reg(kSetTempSetpoint)) / 10, 5.0, 90.0);
    plant_.reset(seed_, start_, setpointC);
    resetControlState();

    // The process image starts afresh; the settings stay.
    for (int r = blocks::Values.first; r <= blocks::Values.last(); ++r) memory.reg(r) = 0;
    for (int f = kFlagStatusOff; f <= kLastAlarm; ++f) memory.setFlag(f, false);
    for (int f = kFlagSimulation; f <= kLastEquipment; ++f) memory.setFlag(f, false);
    memory.outputs.fill(0);
    record(memory, "cold start");
    // A skid in service: process on, transfer pumps on, dosing automatic.
    memory.setFlag(kFlagSwitchProcess, true);
    memory.setFlag(kFlagSwitchTransfer, true);
    memory.setFlag(kFlagSwitchDosingAuto, true);
    scan(memory, 0, 0);
}

void SkidProgram::warmStart(PlcMemory& memory) {
    memory.reg(kRegSkidNumber) = kSkidNumber;
    if (SettingsBlank(memory)) LoadRetentive(memory, DefaultSettings());
    record(memory, "warm start");
}

void SkidProgram::stopped(PlcMemory& memory) {
    memory.outputs.fill(0);
    for (int f = kFirstEquipment; f <= kLastEquipment; ++f) memory.setFlag(f, false);
    // The equipment stands; after a run it starts again through its own delays.
    drive_ = {};
    heater_ = cooler_ = {};
    h2o2Dosing_ = faDosing_ = h2o2Transfer_ = faTransfer_ = false;
}

void SkidProgram::clockIs(double plcSeconds) {
    plant_.followClock(plcSeconds);
}

void SkidProgram::scan(PlcMemory& memory, int64_t, int64_t elapsedMs) {
    elapsedMs = std::max<int64_t>(elapsedMs, 0);
    memory.reg(kRegSkidNumber) = kSkidNumber;
    // All-zero settings mean the registers were cleared: the skid goes on with its
    // workshop settings rather than heating to 0 °C with no hysteresis.
    if (SettingsBlank(memory)) LoadRetentive(memory, DefaultSettings());
    const Settings settings(memory);
    const bool simulation = memory.flag(kFlagSimulation);

    plant_.step(static_cast<double>(elapsedMs) / 1000, drive_, simulation);
    const Inputs in = readInputs(memory, simulation);
    if (!simulation) trackSimulationTwins(memory, in);
    writeMeasurements(memory, in, settings);
    watchTrends(memory, in, elapsedMs);
    control(memory, in, settings, elapsedMs);
    countDosing(memory, in, simulation);
    alarms(memory, in, settings);
    writeEquipment(memory);
    logSample(memory, elapsedMs);
}

SkidProgram::Inputs SkidProgram::readInputs(const PlcMemory& memory, bool simulation) const {
    Inputs in;
    if (simulation) {
        // The simulation window stands in for the analog card and card 3.
        for (int i = 0; i < 3; ++i) in.temps[i] = memory.reg(kTemps[i]->twin);
        for (int i = 0; i < 3; ++i) in.pressures[i] = memory.reg(kPressures[i]->twin);
        in.waterTankPct = memory.reg(kRegSimWaterTankLevel);
        in.h2o2BufferPct = memory.reg(kRegSimH2o2BufferLevel);
        in.faBufferPct = memory.reg(kRegSimFaBufferLevel);
        in.reactionPct = memory.reg(kRegSimReactionLevel);
        in.leak = memory.flag(kFlagLeakProbe);
        in.h2o2Pulse = memory.flag(kFlagH2o2Meter);
        in.faPulse = memory.flag(kFlagFaMeter);
        in.thermal = memory.flag(kFlagThermal);
        in.powerFail = memory.flag(kFlagPowerFail);
        in.pressureLow = memory.flag(kFlagWaterPressureLow);
        in.doorsOpen = memory.flag(kFlagDoorsOpen);
        return in;
    }
    in.temps[0] = Reg(plant_.reactionTempC() * 10);
    in.temps[1] = Reg(plant_.h2o2TempC() * 10);
    in.temps[2] = Reg(plant_.faTempC() * 10);
    in.pressures[0] = Reg(plant_.mainsBar() * 10);
    in.pressures[1] = std::clamp(Reg(plant_.h2o2HeadBar() * 100), 0, 1000);
    in.pressures[2] = std::clamp(Reg(plant_.faHeadBar() * 100), 0, 1000);
    in.waterTankPct = plant_.waterTankPct();
    in.h2o2BufferPct = plant_.h2o2BufferPct();
    in.faBufferPct = plant_.faBufferPct();
    in.reactionPct = plant_.reactionPct();
    in.h2o2Pulse = static_cast<int64_t>(plant_.h2o2DosedMl() / kMeterPulseMl) % 2 != 0;
    in.faPulse = static_cast<int64_t>(plant_.faDosedMl() / kMeterPulseMl) % 2 != 0;
    in.pressureLow = plant_.mainsBar() < kPressureSwitchBar;
    return in;
}

void SkidProgram::trackSimulationTwins(PlcMemory& memory, const Inputs& in) const {
    // Outside simulation the twins follow the plant, so that switching simulation on
    // carries on from what the skid shows instead of jumping to stale slider values.
    for (int i = 0; i < 3; ++i) memory.reg(kTemps[i]->twin) = in.temps[i];
    for (int i = 0; i < 3; ++i) memory.reg(kPressures[i]->twin) = in.pressures[i];
    memory.reg(kRegSimWaterTankLevel) = Reg(in.waterTankPct);
    memory.reg(kRegSimH2o2BufferLevel) = Reg(in.h2o2BufferPct);
    memory.reg(kRegSimFaBufferLevel) = Reg(in.faBufferPct);
    memory.reg(kRegSimReactionLevel) = Reg(in.reactionPct);
    memory.setFlag(kFlagLeakProbe, in.leak);
    memory.setFlag(kFlagH2o2Meter, in.h2o2Pulse);
    memory.setFlag(kFlagFaMeter, in.faPulse);
    memory.setFlag(kFlagThermal, in.thermal);
    memory.setFlag(kFlagPowerFail, in.powerFail);
    memory.setFlag(kFlagWaterPressureLow, in.pressureLow);
    memory.setFlag(kFlagDoorsOpen, in.doorsOpen);
}

void SkidProgram::writeMeasurements(PlcMemory& memory, const Inputs& in, const Settings& s) const {
    for (int i = 0; i < 3; ++i) memory.reg(kTemps[i]->address) = in.temps[i];
    for (int i = 0; i < 3; ++i) memory.reg(kPressures[i]->address) = in.pressures[i];
    memory.reg(kRegRedoxUntreated) = std::clamp(Reg(plant_.redoxUntreatedMv()), -1500, 1500);
    memory.reg(kRegRedoxTreated) = std::clamp(Reg(plant_.redoxTreatedMv()), -1500, 1500);

    // The flow sensor measures up to its range and saturates there.
    const double range = static_cast<double>(s.sewageRange);
    const double relative = range > 0 ? std::clamp(plant_.sewageFlowM3h() / range, 0.0, 1.0) : 0;
    memory.reg(kRegSewageFlowRel) = Reg(relative * 1000);
    memory.reg(kRegSewageFlow) = Reg(relative * range);

    // Storage levels: the sensor's signal times its range gives the liquid's height,
    // shown as a share of the tank's height.
    auto level = [](double signal, int64_t range, int64_t height) {
        if (height <= 0) return 0;
        return std::clamp(
            Reg(signal * 1000 * static_cast<double>(range) / static_cast<double>(height)), 0, 1000);
    };
    memory.reg(kRegH2o2Level) =
        level(plant_.h2o2StorageSignal(), s.h2o2SensorRange, s.h2o2TankHeight);
    memory.reg(kRegFaLevel) = level(plant_.faStorageSignal(), s.faSensorRange, s.faTankHeight);
}

void SkidProgram::watchTrends(const PlcMemory& memory, const Inputs& in, int64_t elapsedMs) {
    if (!riseLogFilled_) {
        h2o2TempLog_.fill(in.temps[1]);
        faTempLog_.fill(in.temps[2]);
        riseLogFilled_ = true;
    }
    riseSampleMs_ += elapsedMs;
    while (riseSampleMs_ >= 60'000) {
        riseSampleMs_ -= 60'000;
        h2o2TempLog_[riseNext_] = in.temps[1];
        faTempLog_[riseNext_] = in.temps[2];
        riseNext_ = (riseNext_ + 1) % kRiseSamples;
    }
    auto rising = [](int32_t now, const std::array<int32_t, kRiseSamples>& log) {
        return static_cast<int64_t>(now) - *std::min_element(log.begin(), log.end()) > kFastRise;
    };
    h2o2Rising_ = rising(in.temps[1], h2o2TempLog_);
    faRising_ = rising(in.temps[2], faTempLog_);

    if (memory.reg(kRegSewageFlowRel) < kNoFlowPermille) {
        lowFlowMs_ = std::min<int64_t>(lowFlowMs_ + elapsedMs, kNoFlowMs);
    } else {
        lowFlowMs_ = 0;
    }
    noFlow_ = lowFlowMs_ >= kNoFlowMs;
}

void SkidProgram::control(PlcMemory& memory, const Inputs& in, const Settings& s,
                          int64_t elapsedMs) {
    const bool halted = memory.flag(kFlagEmergencyStop) || in.powerFail || in.thermal;
    const bool processOn = memory.flag(kFlagSwitchProcess) && !halted;

    waterHigh_.update(in.waterTankPct, kHighSwitchPct, true);
    waterLow_.update(in.waterTankPct, kLowSwitchPct, false);
    h2o2High_.update(in.h2o2BufferPct, kHighSwitchPct, true);
    h2o2Low_.update(in.h2o2BufferPct, kLowSwitchPct, false);
    faHigh_.update(in.faBufferPct, kHighSwitchPct, true);
    faLow_.update(in.faBufferPct, kLowSwitchPct, false);
    reactionHigh_.update(in.reactionPct, kHighSwitchPct, true);
    reactionLow_.update(in.reactionPct, kLowSwitchPct, false);
    reactionHighHigh_.update(in.reactionPct, kHighHighSwitchPct, true);

    // Tanks are topped up between two working levels, well clear of their switches.
    auto band = [](bool& filling, double pct, double start, double stop) {
        if (pct < start) filling = true;
        if (pct >= stop) filling = false;
    };
    band(fillWater_, in.waterTankPct, 70, 85);
    band(fillReaction_, in.reactionPct, 50, 58);
    band(fillH2o2_, in.h2o2BufferPct, 60, 85);
    band(fillFa_, in.faBufferPct, 60, 85);

    // Water: mains into the water tank, water pump into the reaction tank.
    drive_.valve1 = processOn && fillWater_ && !waterHigh_.tripped;
    drive_.valve2 = processOn && fillReaction_ && !reactionHigh_.tripped && !waterLow_.tripped;

    // Rinse: switching F614 on flushes the dosing lines for the rinse time.
    const bool rinseSwitch = memory.flag(kFlagSwitchRinse);
    if (rinseSwitch && !lastRinse_) rinseLeftMs_ = s.rinseMs;
    if (!rinseSwitch || halted) rinseLeftMs_ = 0;
    lastRinse_ = rinseSwitch;
    const bool rinsing = rinseLeftMs_ > 0;
    rinseLeftMs_ = std::max<int64_t>(rinseLeftMs_ - elapsedMs, 0);
    drive_.rinseValve = rinsing;
    drive_.waterPump = (drive_.valve2 || rinsing) && !waterLow_.tripped && !halted;

    // Reaction tank: agitated while it holds water; heater and cooler keep the setpoint
    // with their own hysteresis and switching delays. The heater never runs without
    // the agitator, nor either of them in a tank below its low level.
    const int64_t temp = in.temps[0];
    drive_.agitator = processOn && !reactionLow_.tripped;
    const bool heatDemand = heater_.on ? temp < s.setpoint : temp < s.setpoint - s.heaterHyst;
    heater_.update(heatDemand, drive_.agitator, s.heaterDelayMs, elapsedMs);
    const bool coolDemand = cooler_.on ? temp > s.setpoint : temp > s.setpoint + s.coolerHyst;
    cooler_.update(coolDemand, processOn && !reactionLow_.tripped, s.coolerDelayMs, elapsedMs);
    drive_.heater = heater_.on;
    drive_.cooler = cooler_.on;
    drive_.outlet = processOn;

    // Transfer pumps refill the buffer tanks from the storage tanks.
    const bool chemicalsSafe = !in.leak && !in.doorsOpen;
    const bool transfer = processOn && memory.flag(kFlagSwitchTransfer) && chemicalsSafe;
    memory.reg(kRegH2o2TransferSetpoint) = static_cast<int32_t>(s.transferH2o2);
    memory.reg(kRegFaTransferSetpoint) = static_cast<int32_t>(s.transferFa);
    h2o2Transfer_ = transfer && fillH2o2_ && !h2o2High_.tripped && !h2o2Rising_ &&
                    memory.reg(kRegH2o2Level) > kStorageDryPermille && s.transferH2o2 > 0;
    faTransfer_ = transfer && fillFa_ && !faHigh_.tripped && !faRising_ &&
                  memory.reg(kRegFaLevel) > kStorageDryPermille && s.transferFa > 0;
    drive_.h2o2Transfer = h2o2Transfer_ ? static_cast<double>(s.transferH2o2) / 1000 : 0;
    drive_.faTransfer = faTransfer_ ? static_cast<double>(s.transferFa) / 1000 : 0;

    // Dosing: manual at the constants, or automatic in proportion to the sewage flow with
    // full capacity for a while after the start and for a part of every time span.
    const bool manual = memory.flag(kFlagSwitchDosingManual);
    const bool automatic = memory.flag(kFlagSwitchDosingAuto) && !manual;
    const bool dosingSafe =
        !halted && chemicalsSafe && !rinsing && !reactionHighHigh_.tripped && temp <= s.tooHigh;
    const bool manualOn = manual && dosingSafe;
    const bool autoOn = automatic && dosingSafe && processOn && !noFlow_;
    autoDosingMs_ = autoOn ? autoDosingMs_ + elapsedMs : 0;
    int64_t h2o2Setpoint = 0, faSetpoint = 0;
    if (manualOn) {
        h2o2Setpoint = s.constantH2o2;
        faSetpoint = s.constantFa;
    } else if (autoOn) {
        const int64_t flow = memory.reg(kRegSewageFlowRel);
        h2o2Setpoint = s.constantH2o2 * flow / 1000;
        faSetpoint = s.constantFa * flow / 1000;
        const int64_t sinceStart = autoDosingMs_ - s.fullAtStartMs;
        // The full-capacity part closes each time span.
        const bool full =
            sinceStart < 0 || (s.spanMs > 0 && sinceStart % s.spanMs >= s.spanMs - s.fullPerSpanMs);
        if (full) h2o2Setpoint = faSetpoint = 1000;
    }
    h2o2Setpoint = Clamp(h2o2Setpoint, 0, 1000);
    faSetpoint = Clamp(faSetpoint, 0, 1000);
    memory.reg(kRegH2o2DosingSetpoint) = static_cast<int32_t>(h2o2Setpoint);
    memory.reg(kRegFaDosingSetpoint) = static_cast<int32_t>(faSetpoint);
    // A pump stops when its buffer tank is at its low level: it must not run dry.
    h2o2Dosing_ = (manualOn || autoOn) && h2o2Setpoint > 0 && !h2o2Low_.tripped;
    faDosing_ = (manualOn || autoOn) && faSetpoint > 0 && !faLow_.tripped;
    drive_.h2o2Dosing = h2o2Dosing_ ? static_cast<double>(h2o2Setpoint) / 1000 : 0;
    drive_.faDosing = faDosing_ ? static_cast<double>(faSetpoint) / 1000 : 0;

    // Status of the skid, as the control switches and the process stand.
    memory.setFlag(kFlagStatusOff, !processOn);
    memory.setFlag(kFlagStatusRunning, processOn);
    memory.setFlag(kFlagStatusManual, manual && !halted);
    memory.setFlag(kFlagStatusRinse, rinsing);
    memory.setFlag(kFlagStatusDosingOff, !manual && !memory.flag(kFlagSwitchDosingAuto));

    // Level switches read "0" when tripped.
    memory.setFlag(kFlagReactionHigh, !reactionHigh_.tripped);
    memory.setFlag(kFlagReactionLow, !reactionLow_.tripped);
    memory.setFlag(kFlagWaterTankHigh, !waterHigh_.tripped);
    memory.setFlag(kFlagWaterTankLow, !waterLow_.tripped);
    memory.setFlag(kFlagH2o2BufferHigh, !h2o2High_.tripped);
    memory.setFlag(kFlagH2o2BufferLow, !h2o2Low_.tripped);
    memory.setFlag(kFlagFaBufferHigh, !faHigh_.tripped);
    memory.setFlag(kFlagFaBufferLow, !faLow_.tripped);
    memory.setFlag(kFlagReactionHighHigh, !reactionHighHigh_.tripped);
}

void SkidProgram::countDosing(PlcMemory& memory, const Inputs& in, bool simulation) {
    auto add = [&](int reg, int64_t ml) {
        const int64_t now = std::max<int64_t>(memory.reg(reg), 0);
        memory.reg(reg) = static_cast<int32_t>((now + ml) % kCounterWrap);
    };
    const bool counterReset = memory.flag(kFlagResetCounter);
    if (counterReset && !lastCounterReset_) {
        memory.reg(kRegFaCounter) = 0;
        memory.reg(kRegH2o2Counter) = 0;
    }
    lastCounterReset_ = counterReset;

    // The plant's own meters count every millilitre; in simulation the pulses of the
    // simulation window count, and the plant's dosing is passed over.
    const double h2o2Ml = std::floor(plant_.h2o2DosedMl() - countedH2o2Ml_);
    const double faMl = std::floor(plant_.faDosedMl() - countedFaMl_);
    countedH2o2Ml_ += h2o2Ml;
    countedFaMl_ += faMl;
    if (simulation) {
        if (in.h2o2Pulse && !lastH2o2Pulse_) add(kRegH2o2Counter, kMeterPulseMl);
        if (in.faPulse && !lastFaPulse_) add(kRegFaCounter, kMeterPulseMl);
    } else {
        add(kRegH2o2Counter, static_cast<int64_t>(h2o2Ml));
        add(kRegFaCounter, static_cast<int64_t>(faMl));
    }
    lastH2o2Pulse_ = in.h2o2Pulse;
    lastFaPulse_ = in.faPulse;
}

void SkidProgram::alarms(PlcMemory& memory, const Inputs& in, const Settings& s) {
    bool cause[kLastAlarm + 1] = {};
    cause[kFlagAlarmLeak] = in.leak;
    cause[kFlagAlarmReactionLow] = reactionLow_.tripped;
    cause[kFlagAlarmWaterTankLow] = waterLow_.tripped;
    cause[kFlagAlarmFaBufferLow] = faLow_.tripped;
    cause[kFlagAlarmH2o2BufferLow] = h2o2Low_.tripped;
    cause[kFlagAlarmLowPressure] = in.pressures[0] < s.lowPressure || in.pressureLow;
    cause[kFlagAlarmEmergencyStop] = memory.flag(kFlagEmergencyStop);
    cause[kFlagAlarmBreakers] = in.thermal;
    cause[kFlagAlarmTempHigh] = in.temps[0] > s.tooHigh;
    cause[kFlagAlarmTempLow] = in.temps[0] < s.tooLow;
    cause[kFlagAlarmH2o2TempRise] = h2o2Rising_;
    cause[kFlagAlarmFaTempRise] = faRising_;
    cause[kFlagAlarmPowerFail] = in.powerFail;
    cause[kFlagAlarmLowBattery] = false;  // the soft PLC has no buffer battery to run down
    cause[kFlagAlarmNoSewageFlow] = noFlow_;
    cause[kFlagAlarmReactionHigh] = reactionHighHigh_.tripped;

    // An alarm holds until its cause has gone and the operator has pressed reset; a
    // reset while the cause is still there does not count for later.
    const bool reset = memory.flag(kFlagResetAlarm);
    const bool resetPressed = reset && !lastReset_;
    lastReset_ = reset;
    bool any = false;
    for (int f = kFirstAlarm; f <= kLastAlarm; ++f) {
        const bool was = memory.flag(f);
        bool on = was || cause[f];
        if (resetPressed && !cause[f]) on = false;
        memory.setFlag(f, on);
        any = any || on;
        if (on != was) {
            record(memory, std::string("F") + std::to_string(f) + " " +
                               kStatusPoints[f - blocks::Status.first]->historyText +
                               (on ? " on" : " reset"));
        }
    }
    memory.setFlag(kFlagAlarmLight, any);
}

void SkidProgram::record(PlcMemory& memory, const std::string& text) const {
    const int seconds = static_cast<int>(std::lround(plant_.clockS())) % 86400;
    char stamp[16];
    std::snprintf(stamp, sizeof stamp, "%02d:%02d:%02d ", seconds / 3600 % 24, seconds / 60 % 60,
                  seconds % 60);
    memory.history.push_back(stamp + text);
    if (memory.history.size() > kHistoryMax) {
        memory.history.erase(memory.history.begin(),
                             memory.history.begin() +
                                 static_cast<std::ptrdiff_t>(memory.history.size() - kHistoryMax));
    }
}

void SkidProgram::logSample(PlcMemory& memory, int64_t elapsedMs) {
    // R214 holds the sample interval as HH:MM; no valid time, no logging.
    const int32_t hhmm = memory.reg(kSetSampleTime);
    const int64_t intervalMs = (hhmm > 0 && hhmm % 100 < 60 && hhmm / 100 < 24)
                                   ? (static_cast<int64_t>(hhmm / 100) * 60 + hhmm % 100) * 60'000
                                   : 0;
    if (intervalMs == 0) {
        sampleMs_ = 0;
        return;
    }
    sampleMs_ += elapsedMs;
    if (sampleMs_ < intervalMs) return;
    sampleMs_ %= intervalMs;
    char line[160];
    std::snprintf(line, sizeof line,
                  "sample T %.1f C, sewage %d m3/h, redox %d/%d mV, H2O2 %d mL, FA %d mL",
                  memory.reg(kRegReactionTemp) / 10.0, memory.reg(kRegSewageFlow),
                  memory.reg(kRegRedoxUntreated), memory.reg(kRegRedoxTreated),
                  memory.reg(kRegH2o2Counter), memory.reg(kRegFaCounter));
    record(memory, line);
}

void SkidProgram::writeEquipment(PlcMemory& memory) const {
    for (int f = kFirstEquipment; f <= kLastEquipment; ++f) memory.setFlag(f, false);
    memory.setFlag(kFlagHeater, drive_.heater);
    memory.setFlag(kFlagWaterPump, drive_.waterPump);
    memory.setFlag(kFlagH2o2TransferPump, h2o2Transfer_);
    memory.setFlag(kFlagFaTransferPump, faTransfer_);
    memory.setFlag(kFlagDosingPumps, h2o2Dosing_ || faDosing_);
    memory.setFlag(kFlagAgitator, drive_.agitator);
    memory.setFlag(kFlagCooler, drive_.cooler);
    memory.setFlag(kFlagRinseValve, drive_.rinseValve);
    memory.setFlag(kFlagValve2, drive_.valve2);
    memory.setFlag(kFlagValve1, drive_.valve1);
    for (int f = kFirstEquipment; f <= kLastEquipment; ++f) {
        memory.outputs[static_cast<size_t>(kFirstEquipmentOutput + f - kFirstEquipment)] =
            memory.flag(f) ? 1 : 0;
    }
}

}  // namespace softplc
