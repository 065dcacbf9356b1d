// The blocks in which the station and the skid's PLC transfer registers and flags: each is
// a run of consecutive addresses of one medium, read or written in one call. The points
// that travel in them are listed in skid/Points.h, which checks that each lies in its block.
#pragma once

#include <cstdint>

namespace skid {

// Media letters, passed to the PLC library as their character codes.
inline constexpr int32_t kRegisters = 'R';
inline constexpr int32_t kFlags = 'F';

// One block transfer: `count` consecutive resources of one medium from `first` on. Element
// i of the transfer's buffer belongs to address first + i.
struct Block {
    int32_t media;
    int32_t first;
    int32_t count;

    constexpr int32_t last() const { return first + count - 1; }
    constexpr bool holds(int32_t address) const { return address >= first && address <= last(); }
    constexpr bool holds(const Block& inner) const {
        return inner.media == media && holds(inner.first) && holds(inner.last());
    }
};

// Where an address lies in a block's buffer. Checked when the program is compiled: naming
// an address the block does not hold is a build error, not a wrong element at run time.
consteval int At(const Block& block, int32_t address) {
    if (!block.holds(address)) throw "the block does not hold this address";
    return address - block.first;
}

namespace blocks {
inline constexpr Block SkidNumber{kRegisters, 10, 1};  // R10
// The poll tick's reads, in the order the tick makes them.
inline constexpr Block Values{kRegisters, 100, 22};          // R100..R121
inline constexpr Block Equipment{kFlags, 670, 22};           // F670..F691
inline constexpr Block ControlSwitches{kFlags, 610, 5};      // F610..F614
inline constexpr Block LevelSwitches{kFlags, 620, 8};        // F620..F627
inline constexpr Block SimulatedLevels{kRegisters, 620, 3};  // R620..R622
inline constexpr Block Card3{kFlags, 630, 8};                // F630..F637
inline constexpr Block Status{kFlags, 100, 22};              // F100..F121
// Simulation mode and the alarm reset.
inline constexpr Block SimulationMode{kFlags, 600, 1};  // F600
inline constexpr Block AlarmReset{kFlags, 615, 1};      // F615
// The settings page: the 22 settings, read and written whole.
inline constexpr Block Settings{kRegisters, 200, 22};  // R200..R221
// The simulation window.
inline constexpr Block SimLevels{kRegisters, 620, 4};  // R620..R623
inline constexpr Block SimValues{kRegisters, 600, 6};  // R600..R605
inline constexpr Block Card1{kFlags, 610, 8};          // F610..F617
inline constexpr Block SimCard3{kFlags, 630, 8};       // F630..F637
}  // namespace blocks

// The poll tick reads part of what the simulation window writes.
static_assert(blocks::Card1.holds(blocks::ControlSwitches));
static_assert(blocks::Card1.holds(blocks::AlarmReset));
static_assert(blocks::SimLevels.holds(blocks::SimulatedLevels));
static_assert(blocks::SimCard3.holds(blocks::Card3));

}  // namespace skid
