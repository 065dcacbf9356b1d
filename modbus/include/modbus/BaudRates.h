// The baud rates a Modbus RTU line of the skid may run at: the one list that the station's
// connection dialog offers, its setup file accepts and toravel-plc serves a serial line at.
#pragma once

#include <algorithm>
#include <array>

namespace modbus {

inline constexpr std::array<int, 9> kBaudRates = {1200,  2400,  4800,   9600,  19200,
                                                  38400, 57600, 115200, 230400};
// What a serial line runs at unless told otherwise.
inline constexpr int kDefaultBaudRate = 19200;

constexpr bool IsBaudRate(long long baud) {
    return std::find(kBaudRates.begin(), kBaudRates.end(), baud) != kBaudRates.end();
}

static_assert(IsBaudRate(kDefaultBaudRate));

}  // namespace modbus
