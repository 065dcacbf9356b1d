// The skid's PLC resources as this station uses them: every block it transfers and every
// register and flag it touches, with direction, meaning, unit and scaling. The addresses
// are fixed by the skid's PLC program. Callers take addresses and counts from here.
#pragma once

#include <cstdint>
#include <span>

namespace plc {

enum class Direction { Read, Write, ReadWrite };

// One block transfer: consecutive resources of one medium.
struct Block {
    int32_t media;  // 'R' or 'F'
    int32_t first;
    int32_t count;
};

namespace blocks {
inline constexpr Block SkidNumber{'R', 10, 1};
// Poll tick, in the order the tick reads them.
inline constexpr Block Values{'R', 100, 22};          // R100..R121
inline constexpr Block Equipment{'F', 670, 22};       // F670..F691
inline constexpr Block ControlSwitches{'F', 610, 5};  // F610..F614
inline constexpr Block LevelSwitches{'F', 620, 8};    // F620..F627
inline constexpr Block SimulatedLevels{'R', 620, 3};  // R620..R622, simulation mode only
inline constexpr Block Card3{'F', 630, 8};            // F630..F637
inline constexpr Block Status{'F', 100, 22};          // F100..F121
// Simulation mode and alarm reset.
inline constexpr Block SimulationMode{'F', 600, 1};
inline constexpr Block AlarmReset{'F', 615, 1};
// Settings page.
inline constexpr Block Settings{'R', 200, 22};  // R200..R221
// Simulation window.
inline constexpr Block SimLevels{'R', 620, 4};  // R620..R623
inline constexpr Block SimValues{'R', 600, 6};  // R600..R605
inline constexpr Block Card1{'F', 610, 8};      // F610..F617
inline constexpr Block SimCard3{'F', 630, 8};   // F630..F637
}  // namespace blocks

// Largest block any user transfers.
inline constexpr int32_t kLargestBlock = 22;

struct Resource {
    char media;  // 'R' or 'F'
    int32_t address;
    Direction direction;
    const char* meaning;
    const char* unit;  // as shown; "" for flags
    int32_t divisor;   // shown as value / divisor; 1 = unscaled
};

// Every resource the station reads or writes, in address order per medium.
std::span<const Resource> Resources();
// The entry for one resource, or nullptr if the station does not use it.
const Resource* FindResource(char media, int32_t address);

}  // namespace plc
