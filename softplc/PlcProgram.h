// A PLC program running on the soft PLC. Time is passed in (milliseconds on a monotonic
// clock), so that the same inputs and time steps always give the same memory.
#pragma once

#include <cstdint>

#include "softplc/PlcMemory.h"

namespace softplc {

class PlcProgram {
  public:
    virtual ~PlcProgram() = default;
    // Power-up or cold restart: the process state starts afresh; retentive memory
    // (the settings registers) is the program's to keep or to initialise.
    virtual void coldStart(PlcMemory& memory) = 0;
    // Warm restart: the program carries on with what memory holds.
    virtual void warmStart(PlcMemory& memory) { (void)memory; }
    // The PLC clock, in seconds since 1970 on the local wall clock, at the start of the
    // pass that follows. A program whose process has a time of day takes it from here.
    virtual void clockIs(double plcSeconds) { (void)plcSeconds; }
    // One pass of the program; elapsedMs is the time since the previous pass.
    virtual void scan(PlcMemory& memory, int64_t nowMs, int64_t elapsedMs) = 0;
    // The PLC was stopped: outputs go off.
    virtual void stopped(PlcMemory& memory) { memory.outputs.fill(0); }
};

}  // namespace softplc
