// The skid's retained settings R200..R221, kept by toravel-plc in a small text file so
// that the operator's settings survive a restart of the server, as they survive a power
// cycle on the real PLC.
#pragma once

#include <optional>
#include <string>

#include "softplc/SkidRetentive.h"

namespace softplc::server {

// The text inside is the skid's own retentive text form (SkidRetentive.h).
// Writes the file through a temporary file and a rename, so a crash or a full disk
// leaves the previous file whole.
bool WriteStateFile(const std::string& path, const RetentiveSettings& settings, std::string* error);
// Missing file: nullopt with *missing set. Damaged file: nullopt and *error says why.
std::optional<RetentiveSettings> ReadStateFile(const std::string& path, bool* missing,
                                               std::string* error);

}  // namespace softplc::server
