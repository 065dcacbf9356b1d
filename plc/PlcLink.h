// The driver interface behind the Link* functions. A driver opens links; a link is one
// open channel to one PLC. The library validates arguments (media, counts, buffers)
// before it calls a link, so links only see well-formed requests.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "plc/LinkTypes.h"

namespace plc {

class PlcLink {
  public:
    virtual ~PlcLink() = default;

    // False once the link has closed itself (timeout, broken connection, bad reply).
    virtual bool isOpen() const = 0;

    virtual LinkResult readRegisters(int address, int count, int32_t* out) = 0;
    virtual LinkResult writeRegisters(int address, int count, const int32_t* values) = 0;
    virtual LinkResult readFlags(int address, int count, char* out) = 0;  // '0'/'1' each
    virtual LinkResult writeFlags(int address, int count, const char* values) = 0;

    virtual LinkResult run() = 0;
    virtual LinkResult stop() = 0;
    virtual LinkResult restart(bool warm) = 0;
    virtual LinkResult clear(char media) = 0;  // 'O', 'R', 'F', 'T', 'H' or 'A'
    virtual LinkResult readClock(LinkClock& clock) = 0;
    virtual LinkResult writeClock(const LinkClock& clock) = 0;

    // Whether the PLC program runs; a PLC that cannot tell answers LINK_ERR_NOT_SUPPORTED.
    virtual LinkResult runState(bool& running) {
        (void)running;
        return LINK_ERR_NOT_SUPPORTED;
    }

    // Closes the channel; after this isOpen() is false.
    virtual LinkResult close() = 0;
};

// Opens a link for the given setup; on failure returns a code and leaves link empty.
using DriverFactory =
    std::function<LinkResult(const LinkSetup& setup, std::unique_ptr<PlcLink>& link)>;

// Drivers register themselves per kind; the simulated skid is always there.
void RegisterDriver(LinkDriverKind kind, DriverFactory factory);

// Tests put a scripted driver in front of every kind; nullptr removes it.
void SetDriverOverride(DriverFactory factory);

// Called by LinkConnect.
LinkResult OpenLink(const LinkSetup& setup, std::unique_ptr<PlcLink>& link);

}  // namespace plc
