// The PLC resources the simulation window moves: the simulated level and analog register
// blocks, the two flag blocks of the simulated I/O cards, and the width of one flag
// transfer. The PLC program fixes these addresses; they are written here once by name.
#pragma once

#include <cstdint>

namespace sim {

// Simulated tank levels R620..R623 (water tank, buffer H2O2, buffer FA, reaction tank), in %.
inline constexpr int32_t kLevelBlockStart = 620;
inline constexpr int32_t kLevelBlockCount = 4;
// Simulated temperatures and pressures R600..R605 (twins of R100..R105).
inline constexpr int32_t kAnalogBlockStart = 600;
inline constexpr int32_t kAnalogBlockCount = 6;
// Card 1 switches F610..F617 and card 3 switches F630..F636 (F637 travels along, unused).
inline constexpr int32_t kCard1FlagStart = 610;
inline constexpr int32_t kCard1FlagCount = 8;
inline constexpr int32_t kCard3FlagStart = 630;
inline constexpr int32_t kCard3FlagCount = 8;
inline constexpr int kCard3PanelCount = 7;
// A panel click reads and writes exactly one flag.
inline constexpr int32_t kSingleFlag = 1;

}  // namespace sim
