// The soft PLC: memory, a run/stop state, a settable clock and a program that is scanned
// as time is advanced. Nothing here has a thread or a timer: its owner calls advanceTo.
#pragma once

#include <chrono>
#include <functional>
#include <memory>

#include "softplc/PlcDevice.h"
#include "softplc/PlcMemory.h"
#include "softplc/PlcProgram.h"

namespace softplc {

class SoftPlc : public PlcDevice {
  public:
    // Longest simulated step of one scan; longer gaps are run as several scans so that
    // the program's dynamics stay stable after the host was busy.
    static constexpr int64_t kMaxScanMs = 200;

    // Without a program the soft PLC is plain memory: what is written stays as written.
    explicit SoftPlc(std::unique_ptr<PlcProgram> program = nullptr);

    // Runs the program up to the given monotonic time (no effect while stopped or when
    // time does not advance). The first call only sets the time base.
    void advanceTo(int64_t nowMs);
    // The same at a point of the steady clock: how hosts pass the present moment.
    void advanceTo(std::chrono::steady_clock::time_point now) {
        advanceTo(
            std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count());
    }

    PlcMemory& memory() { return memory_; }
    const PlcMemory& memory() const { return memory_; }
    PlcProgram& program() { return *program_; }

    // Wall clock source in seconds since the epoch (UTC); tests pin it.
    void setWallClock(std::function<int64_t()> source) { wallClock_ = std::move(source); }

    DeviceStatus readRegisters(int address, int count, int32_t* out) override;
    DeviceStatus writeRegisters(int address, int count, const int32_t* values) override;
    DeviceStatus readFlags(int address, int count, char* out) override;
    DeviceStatus writeFlags(int address, int count, const char* values) override;
    DeviceStatus run() override;
    DeviceStatus stop() override;
    DeviceStatus restart(bool warm) override;
    DeviceStatus clear(char media) override;
    DeviceStatus readClock(DeviceClock& clock) override;
    DeviceStatus writeClock(const DeviceClock& clock) override;
    bool isRunning() const override { return running_; }

  private:
    PlcMemory memory_;
    std::unique_ptr<PlcProgram> program_;
    std::function<int64_t()> wallClock_;
    int64_t clockOffsetS_ = 0;  // PLC clock minus wall clock (local time as UTC)
    int64_t lastMs_ = 0;
    bool haveTime_ = false;
    bool running_ = true;
};

}  // namespace softplc
