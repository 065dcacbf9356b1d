// The skid's retained settings R200..R221, kept by toravel-plc in a small text file so
// that the operator's settings survive a restart of the server, as they survive a power
// cycle on the real PLC.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "softplc/PlcMemory.h"

namespace softplc::server {

constexpr int kRetainedFirst = 200;
constexpr int kRetainedCount = 22;
using RetainedSettings = std::array<int32_t, kRetainedCount>;

RetainedSettings TakeRetained(const PlcMemory& memory);
void PutRetained(PlcMemory& memory, const RetainedSettings& settings);

// One line per register, "R200=600". Reading refuses the whole text (nothing half
// loaded) unless each of R200..R221 is there once with a whole 32-bit number.
std::string RetainedToText(const RetainedSettings& settings);
std::optional<RetainedSettings> RetainedFromText(std::string_view text, std::string* error);

// Writes the file through a temporary file and a rename, so a crash or a full disk
// leaves the previous file whole.
bool WriteStateFile(const std::string& path, const RetainedSettings& settings, std::string* error);
// Missing file: nullopt with *missing set. Damaged file: nullopt and *error says why.
std::optional<RetainedSettings> ReadStateFile(const std::string& path, bool* missing,
                                              std::string* error);

}  // namespace softplc::server
