/*
 * Implements the PLC device: a memory, a program scanned in steps as the owner advances time, a
 * run flag, and a clock kept as an offset from a wall clock source. Register and flag accesses
 * check the whole span before touching anything, so a bad request changes nothing. Flag writes
 * check every value before setting any. Run, stop and restart only switch the running flag and
 * call the program's hooks.
 */
#include "softplc/SoftPlc.h"

#include <algorithm>

#include "softplc/CivilTime.h"

namespace softplc {

namespace {

// Plain memory: nothing is set at start and no scan changes anything.
class NoProgram : public PlcProgram {
  public:
    // Only coldStart and scan are overridden, and both leave memory as it is.
    void coldStart(PlcMemory&) override {}
    void scan(PlcMemory&, int64_t, int64_t) override {}
};

// The check count <= size - address cannot overflow, as address + count could. With size 100, (90,
// 10) passes, (90, 11) fails, and (100, 0) passes.
bool InRange(int address, int count, int size) {
    return address >= 0 && count >= 0 && address <= size && count <= size - address;
}

}  // namespace

SoftPlc::SoftPlc(std::unique_ptr<PlcProgram> program)
    : program_(program ? std::move(program) : std::make_unique<NoProgram>()),
      wallClock_(LocalWallSeconds) {
    // The cold start runs at construction, so memory holds the program's start values before any
    // access.
    program_->coldStart(memory_);
}

void SoftPlc::advanceTo(int64_t nowMs) {
    // No gap is known yet, so nothing is scanned.
    if (!haveTime_) {
        haveTime_ = true;
        lastMs_ = nowMs;
        return;
    }
    // Equal or earlier times are ignored, so a clock that steps back never runs scans or moves the
    // base back.
    if (nowMs <= lastMs_) return;
    // While stopped, the base follows time, so run() does not replay the stopped span.
    if (!running_) {
        lastMs_ = nowMs;
        return;
    }
    // A host that was away for hours does not replay hours of scans: the skid is
    // caught up by at most ten minutes.
    constexpr int64_t kMaxCatchUpMs = 10 * 60 * 1000;
    // After a three-hour gap the base moves to now minus 600000 ms, which gives 3000 scans of 200
    // ms.
    if (nowMs - lastMs_ > kMaxCatchUpMs) lastMs_ = nowMs - kMaxCatchUpMs;
    // The program's day runs on the PLC clock; scans that catch up are placed before now.
    const int64_t clockNowS = wallClock_() + clockOffsetS_;
    while (lastMs_ < nowMs) {
        // The last step may be shorter: a 450 ms gap runs as 200, 200 and 50 ms.
        const int64_t step = std::min(kMaxScanMs, nowMs - lastMs_);
        // The clock is set to the start of each step: with 1000 ms still to go, the time is
        // clockNowS - 1.0.
        program_->clockIs(static_cast<double>(clockNowS) -
                          static_cast<double>(nowMs - lastMs_) / 1000);
        lastMs_ += step;
        program_->scan(memory_, lastMs_, step);
    }
}

DeviceStatus SoftPlc::readRegisters(int address, int count, int32_t* out) {
    if (!InRange(address, count, PlcMemory::kRegisters)) return DeviceStatus::BadAddress;
    for (int i = 0; i < count; ++i) out[i] = memory_.reg(address + i);
    return DeviceStatus::Ok;
}

DeviceStatus SoftPlc::writeRegisters(int address, int count, const int32_t* values) {
    if (!InRange(address, count, PlcMemory::kRegisters)) return DeviceStatus::BadAddress;
    for (int i = 0; i < count; ++i) memory_.reg(address + i) = values[i];
    return DeviceStatus::Ok;
}

DeviceStatus SoftPlc::readFlags(int address, int count, char* out) {
    if (!InRange(address, count, PlcMemory::kFlags)) return DeviceStatus::BadAddress;
    for (int i = 0; i < count; ++i) out[i] = memory_.flag(address + i) ? '1' : '0';
    return DeviceStatus::Ok;
}

DeviceStatus SoftPlc::writeFlags(int address, int count, const char* values) {
    if (!InRange(address, count, PlcMemory::kFlags)) return DeviceStatus::BadAddress;
    for (int i = 0; i < count; ++i) {
        // Every value is checked first, so one '2' leaves all the flags as they were.
        if (values[i] != '0' && values[i] != '1') return DeviceStatus::BadValue;
    }
    for (int i = 0; i < count; ++i) memory_.setFlag(address + i, values[i] == '1');
    return DeviceStatus::Ok;
}

DeviceStatus SoftPlc::run() {
    running_ = true;
    return DeviceStatus::Ok;
}

DeviceStatus SoftPlc::stop() {
    // The stopped hook runs only on the change from running, so a second stop does not call it.
    if (running_) program_->stopped(memory_);
    running_ = false;
    return DeviceStatus::Ok;
}

// Restart leaves the PLC running even when it was stopped before.
DeviceStatus SoftPlc::restart(bool warm) {
    if (warm) {
        program_->warmStart(memory_);
    } else {
        program_->coldStart(memory_);
    }
    running_ = true;
    return DeviceStatus::Ok;
}

DeviceStatus SoftPlc::clear(char media) {
    return memory_.clear(media) ? DeviceStatus::Ok : DeviceStatus::BadMedia;
}

DeviceStatus SoftPlc::readClock(DeviceClock& clock) {
    // The offset is added at each read, so the PLC clock advances with the wall clock.
    clock = CivilFromSeconds(wallClock_() + clockOffsetS_);
    return DeviceStatus::Ok;
}

DeviceStatus SoftPlc::writeClock(const DeviceClock& clock) {
    if (!IsValidClock(clock)) return DeviceStatus::BadValue;
    // Only the difference is stored; a later change of the wall clock source moves the PLC clock
    // by the same amount.
    clockOffsetS_ = SecondsFromCivil(clock) - wallClock_();
    return DeviceStatus::Ok;
}

}  // namespace softplc
