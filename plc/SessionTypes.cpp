/*
 * Gives requests their journal words and reports whether a link state counts as open. Describe
 * picks fixed words per request kind, a local helper spells the block range, and ClearMediaName
 * names the clear command's media.
 */
#include "plc/SessionTypes.h"

#include "plc/SessionRequest.h"
#include "plc/TickPlan.h"

namespace plc {

// Only Open counts; Connecting, Lost and Reconnecting are all not open.
bool IsOpen(LinkState state) {
    return state == LinkState::Open;
}

namespace {

// Spells a block as its media letter and first address, adding "..", the letter and the last
// address only when count exceeds one, so a one-flag block F615 stays "F615".
std::string BlockWords(const skid::Block& block) {
    const char media = static_cast<char>(block.media);
    std::string text = media + std::to_string(block.first);
    if (block.count > 1) text += ".." + std::string(1, media) + std::to_string(block.last());
    return text;
}

}  // namespace

const char* ClearMediaName(int32_t media) {
    switch (media) {
        case LINK_MEDIA_OUTPUT:
            return "OUTPUTS";
        case LINK_MEDIA_REGISTER:
            return "REGISTERS";
        case LINK_MEDIA_FLAG:
            return "FLAGS";
        case LINK_MEDIA_TIMER:
            return "TIMERS";
        case LINK_MEDIA_HISTORY:
            return "HISTORY";
        case LINK_MEDIA_ALL:
            return "ALL";
        default:
            return "?";
    }
}

std::string Describe(const Request& request) {
    switch (request.kind) {
        case RequestKind::Open:
            return "On-line";
        case RequestKind::Close:
            return "Off-line";
        case RequestKind::ReadRegisters:
        case RequestKind::ReadFlags:
            return "Read " + BlockWords(request.block);
        case RequestKind::WriteRegisters:
            return "Write " + BlockWords(request.block);
        case RequestKind::WriteFlag:
            return "Write " + BlockWords(request.block) + " = " + request.flags;
        case RequestKind::ToggleFlag:
            return "Toggle " + BlockWords(request.block);
        case RequestKind::SetSimulation:
            // Any flags other than exactly "1", empty included, reads as off.
            return request.flags == "1" ? "Simulation on" : "Simulation off";
        case RequestKind::Run:
            return "Run";
        case RequestKind::Stop:
            return "Stop";
        case RequestKind::Restart:
            // Any argument but 1 is described as COLD.
            return request.argument == 1 ? "Restart WARM" : "Restart COLD";
        case RequestKind::Clear:
            // Shows the name and the raw letter, so an unknown letter still appears, as "Clear ?
            // (x)".
            return std::string("Clear ") + ClearMediaName(request.argument) + " (" +
                   static_cast<char>(request.argument) + ")";
        case RequestKind::ReadClock:
            return "Read clock";
        case RequestKind::WriteClock:
            return "Clock set";
        case RequestKind::Tick:
            return "Tick";
        case RequestKind::Sync:
            return "Sync";
    }
    // Reached only by a kind value outside the enumerators, since each listed kind returns above.
    return "Request";
}

}  // namespace plc
