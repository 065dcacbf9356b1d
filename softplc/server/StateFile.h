// The skid's retained settings R200..R221, kept by toravel-plc in a small text file so
// that the operator's settings survive a restart of the server, as they survive a power
// cycle on the real PLC.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "softplc/SkidRetentive.h"

namespace softplc::server {

// The 22 settings take about 400 bytes; the rest leaves room for the operator's comments.
// Anything larger is not a state file.
constexpr size_t kMaxStateFileBytes = 64 * 1024;

// How a write ended.
enum class StateWrite {
    Written,     // the new text is on disk
    NotWritten,  // the file was left as it was
    Unsure,      // the file was replaced but its folder could not be synced: after a crash it
                 // may hold the new text or the old one
};

// Syncs a descriptor to disk, as fsync does; the tests put a failing one in its place.
using SyncFunction = int (*)(int fd);

// The text inside is the skid's own retentive text form (SkidRetentive.h).
// Writes the file through a temporary file of its own (a new, unique name beside it,
// never one that is already there or a link), fsync and a rename, so a crash or a full
// disk leaves the previous file whole. A folder that went missing is made again.
StateWrite WriteStateFile(const std::string& path, const RetentiveSettings& settings,
                          std::string* error, SyncFunction sync = nullptr);

// Why what stands at path cannot be a state file (not a regular file, or larger than
// kMaxStateFileBytes), or empty when it can or when nothing is there. Nothing is opened.
std::string UnfitStateFile(const std::string& path);

// Missing file: nullopt with *missing set. Damaged or unfit file: nullopt and *error says
// why. Reads only a regular file, and at most kMaxStateFileBytes of it.
std::optional<RetentiveSettings> ReadStateFile(const std::string& path, bool* missing,
                                               std::string* error);

// Moves a damaged state file aside as path.damaged-YYYYMMDD-HHMMSS (local time; -2, -3 ...
// added when that name is taken), never over anything already there, so every damaged
// file stays for the operator to look at. *aside: the new name, empty when there was
// no file to move. False with *error when it could not be moved.
bool MoveDamagedAside(const std::string& path, std::string* aside, std::string* error);

// Removes the temporary files a server that ended in the middle of a write left beside
// path. Only for the holder of the state file's lock: another server's are in use.
void RemoveStaleTemporaryFiles(const std::string& path);

}  // namespace softplc::server
