// The skid's 22 process settings (R200..R221) are its retentive memory: the PLC program
// never writes them, and a host keeps them across power cycles with these functions.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "skid/SkidMap.h"
#include "softplc/PlcMemory.h"

namespace softplc {

inline constexpr int kSettingsFirst = skid::blocks::Settings.first;
inline constexpr int kSettingsCount = skid::blocks::Settings.count;

using RetentiveSettings = std::array<int32_t, kSettingsCount>;

// R200..R221 as they stand in memory, element 0 being R200.
RetentiveSettings SaveRetentive(const PlcMemory& memory);
// Writes the 22 values back to R200..R221; nothing else changes.
void LoadRetentive(PlcMemory& memory, const RetentiveSettings& settings);

// The settings a skid leaves the workshop with, from the skid's points; every value lies
// within the range that the operator's settings page accepts (checked there).
RetentiveSettings DefaultSettings();
// True when every setting is 0: the registers were never set or have just been cleared.
bool SettingsBlank(const PlcMemory& memory);

// Text form, one line per register in register order: "R200=600". Readable and
// editable by hand.
std::string RetentiveToText(const RetentiveSettings& settings);
// Reads the text form back. Every register R200..R221 must be there exactly once with
// a whole 32-bit number, and every line ends in a line end (a file cut short is refused);
// blank lines and lines starting with '#' are skipped. Anything
// else refuses the whole text (nothing half-loaded) and tells why in *error.
std::optional<RetentiveSettings> RetentiveFromText(std::string_view text,
                                                   std::string* error = nullptr);

}  // namespace softplc
