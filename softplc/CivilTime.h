// Conversion between a calendar date and time and seconds since 1970-01-01 00:00, with no
// time zone involved: the PLC clock is a plain local wall clock.
#pragma once

#include <cstdint>

#include "softplc/PlcDevice.h"

namespace softplc {

int64_t SecondsFromCivil(const DeviceClock& clock);
DeviceClock CivilFromSeconds(int64_t seconds);
// True for a real date 1970..2099 and a time of day 00:00:00..23:59:59.
bool IsValidClock(const DeviceClock& clock);
// The PC's local time as seconds since 1970 (local wall time, not UTC).
int64_t LocalWallSeconds();

}  // namespace softplc
