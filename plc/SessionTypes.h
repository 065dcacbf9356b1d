// What the PLC session hands to the window thread: the link's state, one tick's reads as a
// whole, and the outcome of each request. Plain values, copied or shared read-only, so a
// window never sees a buffer that the session's thread is still filling.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "plc/LinkTypes.h"
#include "skid/SkidMap.h"

namespace plc {

// Where the one PLC channel stands.
enum class LinkState {
    Closed,        // no channel: at start, after Off-line, after a failed On-line
    Connecting,    // the operator's On-line is under way
    Open,          // the channel is open and answering
    Lost,          // the channel closed itself (timeout, broken connection, bad reply)
    Reconnecting,  // lost, and the session is trying to get it back by itself
};

// One block transfer and what came of it. On success a register block holds its values,
// a flag block one character per flag ('1' set, '0' cleared); on failure neither.
struct BlockRead {
    skid::Block block{};
    LinkResult result = LINK_ERR_NOT_OPEN;
    std::vector<int32_t> registers;
    std::string flags;

    bool ok() const { return result == LINK_OK; }
    // Element i of the block; only valid when ok().
    const int32_t* values() const { return registers.data(); }
    const char* chars() const { return flags.c_str(); }
};

// One poll tick as the session made it: every read in the order it was made.
struct Tick {
    uint64_t number = 0;
    int64_t utcMs = 0;  // the PC's clock when the tick began
    LinkState state = LinkState::Closed;
    uint64_t connection = 0;  // which connection the reads went over; 0 while closed
    bool firstOfConnection = false;
    // The process picture's part was due (every tick at 1 s polling, every fifth at 5 s).
    bool picture = false;
    // F600 read on the first tick of a connection, before the picture's blocks.
    std::optional<BlockRead> simulationModeRead;
    // The settings R200..R221 read on the first tick of a connection, after F600: the record
    // follows the PLC's sample time (R214) and knows its settings from the start.
    std::optional<BlockRead> settingsRead;
    // The simulation mode the tick's reads followed; unknown until F600 has been read.
    std::optional<bool> simulationMode;
    // The picture's blocks in the order read: values, equipment, control switches, level
    // switches, the simulated levels while simulation is on, card 3, status and alarms.
    std::vector<BlockRead> pictureBlocks;
    // The simulation window's blocks, while that window exists: R620..R623, R600..R605,
    // F610..F617 and, when that read worked, F630..F637.
    std::vector<BlockRead> simulationBlocks;
    // Where the PLC reports its run state: whether its program runs; nullopt when it does
    // not report one or the read failed (never taken as "stopped").
    std::optional<bool> running;
    // A read of this tick found the channel gone.
    bool linkLost = false;
    LinkResult lostReason = LINK_OK;
};
using TickPtr = std::shared_ptr<const Tick>;

// Why the session's state changed.
enum class StatusCause {
    Connecting,       // the operator's On-line is under way
    Opened,           // the operator's On-line opened the channel
    OpenFailed,       // the operator's On-line did not
    Closed,           // the operator's Off-line (or the setup command's disconnect)
    Lost,             // a request met a closed channel
    ReconnectFailed,  // one of the session's own attempts failed; it tries again
    Reconnecting,     // an attempt has begun
    Reconnected,      // an attempt got the channel back
    ShutDown,         // the station is closing
};

struct SessionStatus {
    LinkState state = LinkState::Closed;
    StatusCause cause = StatusCause::Closed;
    uint64_t connection = 0;
    LinkResult result = LINK_OK;  // the failure behind Lost / OpenFailed / ReconnectFailed
    int attempt = 0;              // reconnect attempt, counted from 1 per loss
    // The skid number R10 as read when the channel opened; nullopt when that read failed.
    std::optional<int32_t> skidNumber;
    std::string portName;      // the open channel's port ("TCP 10.0.0.7:502")
    std::string baudRateName;  // and baud rate ("19200", "-")
    bool poll5Seconds = false;
};

bool IsOpen(LinkState state);

}  // namespace plc
