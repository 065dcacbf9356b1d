// The PLC resources the simulation window moves: the simulated level and analog register
// blocks, the two flag blocks of the simulated I/O cards, and the width of one flag
// transfer. The blocks and their points come from the skid's catalogue.
#pragma once

#include <cstdint>

#include "skid/SkidMap.h"

namespace sim {

// Simulated tank levels R620..R623 (water tank, buffer H2O2, buffer FA, reaction tank), in %.
inline constexpr int32_t kLevelBlockCount = skid::blocks::SimLevels.count;
// Simulated temperatures and pressures R600..R605 (twins of R100..R105).
inline constexpr int32_t kAnalogBlockCount = skid::blocks::SimValues.count;
// Card 1 switches F610..F617 and card 3 switches F630..F636 (F637 travels along, unused).
inline constexpr int32_t kCard1FlagStart = skid::blocks::Card1.first;
inline constexpr int32_t kCard1FlagCount = skid::blocks::Card1.count;
inline constexpr int32_t kCard3FlagStart = skid::blocks::SimCard3.first;
inline constexpr int32_t kCard3FlagCount = skid::blocks::SimCard3.count;
// Card 3's inputs with a panel: F630..F636, in flag order from the block's start.
inline constexpr int kCard3PanelCount = [] {
    int count = 0;
    for (int32_t a = kCard3FlagStart; a < kCard3FlagStart + kCard3FlagCount; ++a) {
        const int i = skid::IndexOf(skid::Kind::Flag, a);
        if (i >= 0 && skid::HasPanel(*skid::kAllPoints[i])) ++count;
    }
    return count;
}();

}  // namespace sim
