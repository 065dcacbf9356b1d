// A request to the PLC session and what came of it. Windows never call the PLC library
// themselves: they hand the session a request, and the outcome comes back to the window
// thread once the session's thread has carried it out.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "plc/LinkTypes.h"
#include "plc/SessionTypes.h"
#include "skid/SkidMap.h"

namespace plc {

enum class RequestKind {
    Open,            // On-line: open the channel and read the skid number
    Close,           // Off-line
    ReadRegisters,   // block
    WriteRegisters,  // block, registers
    ReadFlags,       // block
    WriteFlag,       // block (one flag), flags ("1" or "0")
    ToggleFlag,      // block (one flag): read it, write the opposite
    SetSimulation,   // flags: "1" on, "0" off; written to F600 and read back
    Run,
    Stop,
    Restart,  // argument: 0 cold, 1 warm
    Clear,    // argument: media letter
    ReadClock,
    WriteClock,  // clock
    Tick,        // one poll tick now (tests tick by hand)
    Sync,        // nothing: its outcome arrives after every earlier one
};

struct Request {
    RequestKind kind = RequestKind::Sync;
    skid::Block block{};
    std::vector<int32_t> registers;
    std::string flags;
    int32_t argument = 0;
    LinkClock clock{};
    // Who asked, in the journal's words ("the alarm light"); empty for most requests.
    std::string origin;
};

struct Outcome {
    LinkResult result = LINK_OK;
    // The connection the request went over; 0 when the channel was not open.
    uint64_t connection = 0;
    int64_t utcMs = 0;  // when the session carried it out (PC clock)
    // What a read brought, or what a toggle or simulation switch wrote.
    std::vector<int32_t> registers;
    std::string flags;
    LinkClock clock{};
    // SetSimulation: the mode read back after the write; nullopt when that read failed.
    std::optional<bool> simulationMode;
    // Open: the state the channel is in afterwards.
    SessionStatus status;
};

// What a clear command clears, by its media letter, as the PLC control page names it:
// "OUTPUTS", "REGISTERS", "FLAGS", "TIMERS", "HISTORY", "ALL"; "?" for another letter.
const char* ClearMediaName(int32_t media);

// Short words for a request in the journal and in test failures ("Write R200..R221").
std::string Describe(const Request& request);

}  // namespace plc
