// The one device interface of the soft PLC. The in-process driver of the station and the
// Modbus server toravel-plc both talk to the skid through it, so they behave the same.
#pragma once

#include <cstdint>

namespace softplc {

enum class DeviceStatus {
    Ok,
    BadAddress,  // block reaches outside the PLC's memory
    BadValue,    // a value the PLC cannot take (flag other than '0'/'1', bad clock)
    BadMedia,    // medium letter unknown for this command
};

struct DeviceClock {
    int year = 2000, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

class PlcDevice {
  public:
    virtual ~PlcDevice() = default;

    virtual DeviceStatus readRegisters(int address, int count, int32_t* out) = 0;
    virtual DeviceStatus writeRegisters(int address, int count, const int32_t* values) = 0;
    // Flags travel as characters, '1' set and '0' cleared.
    virtual DeviceStatus readFlags(int address, int count, char* out) = 0;
    virtual DeviceStatus writeFlags(int address, int count, const char* values) = 0;

    virtual DeviceStatus run() = 0;
    virtual DeviceStatus stop() = 0;
    virtual DeviceStatus restart(bool warm) = 0;
    virtual DeviceStatus clear(char media) = 0;  // 'O', 'R', 'F', 'T', 'H' or 'A'
    virtual DeviceStatus readClock(DeviceClock& clock) = 0;
    virtual DeviceStatus writeClock(const DeviceClock& clock) = 0;
    virtual bool isRunning() const = 0;
};

}  // namespace softplc
