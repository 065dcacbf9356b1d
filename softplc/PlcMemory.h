// The skid controller's memory, as plain arrays: the flags and registers that the skid's
// program and the station exchange, the outputs that drive the skid's pumps, valves and
// heater, the timers/counters of the program, and the history of errors and events.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace softplc {

struct PlcMemory {
    static constexpr int kFlags = 8192;
    static constexpr int kRegisters = 4096;
    static constexpr int kOutputs = 256;
    static constexpr int kTimers = 64;

    std::array<uint8_t, kFlags> flags{};  // 0 or 1
    std::array<int32_t, kRegisters> registers{};
    std::array<uint8_t, kOutputs> outputs{};  // 0 or 1
    std::array<int32_t, kTimers> timers{};    // timers and counters
    std::vector<std::string> history;         // the PLC's error and event history

    bool flag(int n) const { return flags[static_cast<size_t>(n)] != 0; }
    void setFlag(int n, bool on) { flags[static_cast<size_t>(n)] = on ? 1 : 0; }
    int32_t& reg(int n) { return registers[static_cast<size_t>(n)]; }
    int32_t reg(int n) const { return registers[static_cast<size_t>(n)]; }

    // Clears one medium ('O', 'R', 'F', 'T', 'H') or everything ('A').
    // Returns false for an unknown letter.
    bool clear(char media);
};

}  // namespace softplc
